# Key-code table (evdev / X codes to Windows virtual keys) and the key names
# that xkbcommon gives for the current keyboard layout.
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_check_modules(KEYS_X11 REQUIRED IMPORTED_TARGET x11)
add_library(keltrane_platform_keys STATIC
  KeyCodeTable.cpp
  XkbKeyNames.cpp
)
target_include_directories(keltrane_platform_keys PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(keltrane_platform_keys PUBLIC PkgConfig::XKBCOMMON PRIVATE PkgConfig::KEYS_X11 keltrane_base)
