# keltrane_xml: the XML document class and its encoding and entity helpers.
# It depends on nothing else of the program but the bounded file reader; code
# pages go through glibc's iconv.
add_library(keltrane_xml STATIC
  ${CMAKE_CURRENT_LIST_DIR}/XmlDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmlEncoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmlEntities.cpp)
target_include_directories(keltrane_xml PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(keltrane_xml PUBLIC keltrane_fileread)
if(KELTRANE_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Coverage instrumentation, so the fuzzer sees the paths taken inside the parser.
  target_compile_options(keltrane_xml PRIVATE -fsanitize=fuzzer-no-link)
endif()
