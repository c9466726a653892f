// Reader of private-profile (INI) files, the format of the language files:
// "[section]" lines followed by "key=value" lines.
#pragma once

#include <string>
#include <string_view>

namespace keltrane::platform {

// Longest value returned, in code points (the original reader's buffer held 260
// characters including the terminator).
inline constexpr size_t kProfileValueMaxChars = 259;

// The value of `key` in `section` of the file at `path`, UTF-8, with blanks
// around it removed and one pair of enclosing quotes stripped, cut to
// kProfileValueMaxChars code points. Section and key names compare without
// regard to ASCII case. A missing file, section or key gives the empty text.
//
// Files may be UTF-16 LE or BE with a byte-order mark, UTF-8 with or without a
// mark, or Windows-1252; a line that is not valid UTF-8 is read as Windows-1252,
// so one broken line never hides the readable entries around it.
//
// Parsed files are cached by path, modification time, size and inode, so
// repeated lookups cost a stat() while an edited file is read again at the next
// lookup. Only a regular file of at most kMaxLanguageFileBytes is read; any
// other (a directory, FIFO or device, a larger file) reads as missing.
// Safe to call from any thread.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    const std::string& path);

// Decodes the bytes of a profile file into UTF-8 as described above.
std::string DecodeProfileText(std::string_view bytes);

// Drops every cached file (tests use it to measure uncached lookups).
void ClearPrivateProfileCache();

}  // namespace keltrane::platform
