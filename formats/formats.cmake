# Layout loader, key codes and key names, profile and macro files.
set(KELTRANE_FORMATS_SOURCES
  KeyCodes.cpp
  KeyNames.cpp
  KeyboardLayout.cpp
  ProfileFiles.cpp
)
add_library(keltrane_formats STATIC ${KELTRANE_FORMATS_SOURCES})
target_include_directories(keltrane_formats PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(keltrane_formats PUBLIC keltrane_model keltrane_xml keltrane_store keltrane_platform)
