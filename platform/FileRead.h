// Bounded reading of the files the program takes in, with the size limit of each kind of file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace keltrane::platform {

// Largest file of each kind that is read. The program's own files are a few
// kilobytes; the limits leave ample room while keeping a hostile or mistaken
// input (a device, a huge file) from costing more than a few megabytes.
inline constexpr std::size_t kMaxCatalogueFileBytes = 4u << 20;  // config.xml
inline constexpr std::size_t kMaxLayoutFileBytes = 4u << 20;     // layouts/*.xml
inline constexpr std::size_t kMaxLanguageFileBytes = 4u << 20;   // language/*.lan
inline constexpr std::size_t kMaxProfileFileBytes = 8u << 20;    // profile and macro files
inline constexpr std::size_t kMaxSettingsFileBytes = 1u << 20;   // settings.conf
inline constexpr std::size_t kMaxUpdateNoteBytes = 4096;         // the .sha256 and .sig beside an update package
// Any other XML file read through XmlDocument::LoadFile.
inline constexpr std::size_t kMaxXmlFileBytes = 4u << 20;

enum class ReadError {
  None,
  CannotOpen,   // missing, no permission, ... (errno tells which)
  NotRegular,   // a directory, FIFO, socket or device
  TooLarge,     // larger than the limit, or grew past it while being read
  OutOfMemory,  // the buffer could not be allocated
  ReadFailed,   // an I/O error while reading
};

// Identity of the file that was read, taken from the opened descriptor.
struct FileStamp {
  std::int64_t mtimeNs = 0;
  std::int64_t size = 0;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;
};

struct FileReadResult {
  ReadError error = ReadError::None;
  int systemError = 0;  // errno of a failed open or read; 0 otherwise
  FileStamp stamp;      // filled when the file was opened

  bool ok() const { return error == ReadError::None; }
};

// Reads the whole file at `path` into `bytes` when it is a regular file of at
// most `maxBytes` bytes. Never blocks on a FIFO or device (they are refused
// without being read), never reads more than maxBytes + 1 bytes even when the
// file grows or lies about its size, and turns a failed allocation into
// OutOfMemory. Symbolic links are followed: the type and size of the file they
// lead to are what is checked. `bytes` is empty on failure.
FileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

// A short English description of a failed read ("not a regular file", ...).
std::string DescribeReadError(const FileReadResult& result);

}  // namespace keltrane::platform
