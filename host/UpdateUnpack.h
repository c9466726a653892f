// Unpacking of a downloaded update package (ZIP) into the temporary folder, and
// the rules that keep every entry inside that folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace keltrane::host {

struct UnpackLimits {
  std::uint64_t maxTotalBytes = 512ull << 20;
  std::size_t maxEntries = 10000;
};

enum class UnpackResult { Ok, CannotOpen, BadEntry /*absolute, .., symlink*/, TooLarge, WriteFailed };

// The path below the target folder for a ZIP entry name: a drive prefix ("X:")
// and leading slashes and backslashes are dropped, backslashes separate folders
// like slashes, "." parts are dropped. Empty optional when the name has a ".."
// part or nothing is left of it (the entry is refused, not renamed).
std::optional<std::string> EntryPath(const std::string& entryName);

// Extracts every entry of `zipPath` into `folder` (which must exist). Refuses the
// whole package on an entry with a ".." part, a symbolic link, more entries than
// the limit or more uncompressed bytes than the limit (counted while inflating,
// not taken from the headers). Files are created without following links. On any
// failure the files already written by this call are removed again.
UnpackResult Unpack(const std::string& zipPath, const std::string& folder, UnpackLimits limits = {});

}  // namespace keltrane::host
