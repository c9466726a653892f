# The Debian package, built by CPack: keltrane_<version>_amd64.deb with the
# version from data/config.xml (cmake/KeltraneVersion.cmake). Configure with
# -DCMAKE_INSTALL_PREFIX=/usr so the compiled-in data folder is
# /usr/share/keltrane; scripts/package.sh does that, builds and runs cpack.
#
# Layout of the package (the install rules of the folders plus the files here):
#   /usr/bin/keltrane                         RUNPATH $ORIGIN/../lib/keltrane
#   /usr/lib/keltrane/liblumoui.so.*          the private toolkit library
#   /usr/share/keltrane/                      config.xml, layouts, language, skins, driver/
#   /usr/lib/udev/rules.d/70-keltrane.rules
#   /usr/share/applications/keltrane.desktop, /usr/share/icons/hicolor/<size>/apps/keltrane.png
#   /usr/share/metainfo/com.example.keltrane.metainfo.xml
#   /usr/share/man/man1/keltrane.1.gz
#   /usr/share/doc/keltrane/copyright, changelog.gz

set(KELTRANE_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(KELTRANE_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# Man page and changelog are installed gzip-compressed (-n: no name or time
# stamp inside, so the file is the same at every build). The changelog, the man
# page and the AppStream release name the version of config.xml.
configure_file(${KELTRANE_PACKAGING_DIR}/changelog.in ${KELTRANE_PACKAGING_OUT}/changelog @ONLY)
configure_file(${KELTRANE_PACKAGING_DIR}/keltrane.1.in ${KELTRANE_PACKAGING_OUT}/keltrane.1 @ONLY)
configure_file(${KELTRANE_PACKAGING_DIR}/com.example.keltrane.metainfo.xml.in
               ${KELTRANE_PACKAGING_OUT}/com.example.keltrane.metainfo.xml @ONLY)
find_program(KELTRANE_GZIP gzip REQUIRED)
set(KELTRANE_DOCS_GZ)
foreach(doc changelog keltrane.1)
  add_custom_command(
    OUTPUT ${KELTRANE_PACKAGING_OUT}/${doc}.gz
    COMMAND ${KELTRANE_GZIP} -9nc ${KELTRANE_PACKAGING_OUT}/${doc} > ${KELTRANE_PACKAGING_OUT}/${doc}.gz
    DEPENDS ${KELTRANE_PACKAGING_OUT}/${doc}
    COMMENT "Compressing ${doc}")
  list(APPEND KELTRANE_DOCS_GZ ${KELTRANE_PACKAGING_OUT}/${doc}.gz)
endforeach()
add_custom_target(keltrane_docs ALL DEPENDS ${KELTRANE_DOCS_GZ})

install(FILES ${KELTRANE_PACKAGING_OUT}/keltrane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KELTRANE_PACKAGING_OUT}/changelog.gz ${KELTRANE_PACKAGING_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/keltrane)
install(FILES ${KELTRANE_PACKAGING_OUT}/com.example.keltrane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keltrane)
set(CPACK_PACKAGE_VERSION ${KELTRANE_VERSION})
set(CPACK_PACKAGE_VENDOR "Keltrane developers")
set(CPACK_PACKAGE_CONTACT "Keltrane developers <keltrane@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configure keys, macros and lighting of USB gaming keyboards")
set(CPACK_PACKAGE_DESCRIPTION
    "Keltrane finds the connected keyboard, shows it as a picture with clickable
keys, and lets you give keys other functions, record macros, choose and tune
the lighting, keep several profiles, and export and import profiles and
macros. Its windows are drawn by LumoUI, a skinned widget toolkit shipped as
a private library.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the program: the toolkit's headers (component Development) stay out.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Keltrane;Runtime;/")

set(CPACK_DEBIAN_FILE_NAME "keltrane_${KELTRANE_VERSION}_amd64.deb")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://keltrane.example.com/")
# Library dependencies are computed by dpkg-shlibdeps; LumoUI is found in the
# package itself through the RUNPATH.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# pkexec runs the driver set-up; udev applies the rules.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec, udev")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${KELTRANE_PACKAGING_DIR}/postinst ${KELTRANE_PACKAGING_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
