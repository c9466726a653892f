#!/usr/bin/env bash
# Writes "<package>.sha256" and "<package>.sig" beside an update package, as the
# program checks them before unpacking: the SHA-256 digest and the base64 of the
# package's Ed25519 signature. The key is an Ed25519 private key in PEM form
# (openssl genpkey -algorithm ed25519); its public half, as base64 of the raw 32
# bytes, is the `key` of `upgrade` in data/config.xml:
#   openssl pkey -in KEY -pubout -outform DER | tail -c 32 | base64
# Usage: scripts/sign-update.sh <package.zip> <private-key.pem>
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 <package.zip> <private-key.pem>" >&2
  exit 2
fi
package=$1
key=$2
(cd "$(dirname "$package")" && sha256sum "$(basename "$package")") >"$package.sha256"
openssl pkeyutl -sign -rawin -inkey "$key" -in "$package" | base64 -w0 >"$package.sig"
echo >>"$package.sig"
