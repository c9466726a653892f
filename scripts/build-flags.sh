# shellcheck shell=bash
# Sourced by the build scripts. Sets keltrane_release_flags, the CMake arguments of a Debian package build's
# compiler and linker flags (optimisation, debug information, hardening) as dpkg-buildflags gives them.
# The package (scripts/package.sh) and the normal build of the program and its tests (scripts/test.sh,
# scripts/run.sh) are configured with the same ones, so the compiler cache compiles the program's files once
# for both, and the tests run the code the package ships.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
keltrane_cppflags=$(dpkg-buildflags --get CPPFLAGS)
keltrane_ldflags=$(dpkg-buildflags --get LDFLAGS)
keltrane_release_flags=(
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CFLAGS) $keltrane_cppflags"
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $keltrane_cppflags"
  "-DCMAKE_EXE_LINKER_FLAGS=$keltrane_ldflags"
  "-DCMAKE_SHARED_LINKER_FLAGS=$keltrane_ldflags"
  "-DCMAKE_MODULE_LINKER_FLAGS=$keltrane_ldflags"
)
unset keltrane_cppflags keltrane_ldflags
