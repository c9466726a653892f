// FileBytes: the toolkit's bounded read of the skin files it loads.
#pragma once

#include <cstddef>
#include <string>

namespace LumoUI {

// Largest skin image read; a skin's pictures are a few hundred kilobytes.
inline constexpr size_t kMaxSkinImageBytes = 8u << 20;

// Reads the whole file at `path` into `bytes` when it is a regular file of at
// most `maxBytes` bytes. A directory, FIFO or device is refused without being
// read (never blocks), a file past the limit is refused after at most
// maxBytes + 1 bytes, and a failed allocation is a failure, not an abort.
bool ReadFileBytes(const std::string& path, size_t maxBytes, std::string& bytes);

}  // namespace LumoUI
