// The check of a downloaded update package against the program's public key.
#pragma once

#include <string>

namespace keltrane::host {

// Checks "<package>.sha256" (hex digest, optionally followed by a name) and "<package>.sig" (base64 of the
// 64-byte detached Ed25519 signature of the package file) lying beside the package against the package
// and `publicKeyBase64` (32-byte key). False with a reason in `error` on any mismatch or missing file.
bool VerifyPackage(const std::string& packagePath, const std::string& publicKeyBase64, std::string& error);

}  // namespace keltrane::host
