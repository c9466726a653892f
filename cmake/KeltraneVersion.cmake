# The program's version has one home: the version attribute of <software> in
# data/config.xml. Read here, before project(), so that the project, the
# executable (--version) and the Debian package all carry the same number.
# Sets KELTRANE_VERSION; editing config.xml configures the build again.
set(_keltrane_config ${CMAKE_CURRENT_LIST_DIR}/../data/config.xml)
file(READ ${_keltrane_config} _keltrane_config_text)
if(NOT _keltrane_config_text MATCHES "<software[^>]*[ \t\r\n]version=\"([^\"]*)\"")
  message(FATAL_ERROR "data/config.xml: no version attribute on <software>")
endif()
set(KELTRANE_VERSION ${CMAKE_MATCH_1})
if(NOT KELTRANE_VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
  message(FATAL_ERROR "data/config.xml: software version \"${KELTRANE_VERSION}\" is not dotted numbers")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_keltrane_config})
unset(_keltrane_config)
unset(_keltrane_config_text)
