# Where "cmake --install" puts the program on a freedesktop system, and the Debian
# package "cpack -G DEB" makes of it. The desktop entry, the MIME type and the icon
# carry the names the program's own per-user registration uses (quintar.desktop,
# application/x-quintar-qvt, quintar), so the two never disagree.
include(GNUInstallDirs)

set(QUINTAR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quintar)

install(TARGETS quintar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The help pages are built into the program too; these open in any browser.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/help/ DESTINATION ${QUINTAR_DOC_DIR}/help)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${QUINTAR_DOC_DIR}/examples
        FILES_MATCHING PATTERN "*.qvt")
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${QUINTAR_DOC_DIR})

# Debian's documents: the copyright file as it stands, the changelog and the manual
# page compressed as Debian compresses them (gzip -9n: no name, no time stamp, so
# the package is the same at every build).
set(QUINTAR_INSTALL_RES ${CMAKE_SOURCE_DIR}/res/install)
install(FILES ${QUINTAR_INSTALL_RES}/copyright DESTINATION ${QUINTAR_DOC_DIR})
# The help pages registered with the system's documentation index.
install(FILES ${QUINTAR_INSTALL_RES}/quintar.doc-base DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base RENAME quintar)
# The manual page is English in man1, which every locale falls back to, and Chinese
# where man looks under a Chinese locale.
set(QUINTAR_GZ_DOCS)
foreach(doc changelog quintar.1 quintar.zh_CN.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${doc}.gz
    COMMAND gzip -9n -c ${QUINTAR_INSTALL_RES}/${doc} > ${CMAKE_BINARY_DIR}/${doc}.gz
    DEPENDS ${QUINTAR_INSTALL_RES}/${doc} VERBATIM)
  list(APPEND QUINTAR_GZ_DOCS ${CMAKE_BINARY_DIR}/${doc}.gz)
endforeach()
add_custom_target(quintar_docs DEPENDS ${QUINTAR_GZ_DOCS})
add_dependencies(quintar quintar_docs)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${QUINTAR_DOC_DIR})
install(FILES ${CMAKE_BINARY_DIR}/quintar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/quintar.zh_CN.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1
        RENAME quintar.1.gz)

# A release binary is stripped as Debian strips it: no symbols, and none of the
# compiler's comment and note sections.
install(CODE "
  if(CMAKE_INSTALL_CONFIG_NAME STREQUAL \"Release\" AND EXISTS \"${CMAKE_STRIP}\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quintar\"
                    RESULT_VARIABLE rc)
    if(rc)
      message(FATAL_ERROR \"strip failed\")
    endif()
  endif()")

install(FILES ${QUINTAR_INSTALL_RES}/quintar.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUINTAR_INSTALL_RES}/quintar-qvt.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
foreach(size 16 32 48 64 128 256)
  install(FILES ${QUINTAR_INSTALL_RES}/quintar-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quintar.png)
endforeach()
install(FILES ${QUINTAR_INSTALL_RES}/quintar.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The Debian package. Its Depends come from the libraries the program links
# (dpkg-shlibdeps); the desktop, MIME and icon caches are refreshed by Debian's own
# triggers on those folders, so the package needs no scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quintar)
set(CPACK_PACKAGE_VENDOR "Norvale软件")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Debian's descriptions are English; that the interface is Chinese is said in them.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "traverse and levelling network adjustment (Chinese interface)")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quintar reduces and adjusts traverses and height networks for surveyors:
approximate and rigorous adjustment with precision estimates, error ellipses,
tests of the observations and blunder search; field books for traverse,
horizontal angle and levelling observations; and 24 common survey
computations (Gauss projection, coordinate transformation, intersection,
area, detail survey and more).

The result tables are paged and printable, and are exported as text, CSV,
spreadsheet (.xlsx), document (.odt) and DXF drawing files. Jobs can also be
computed from the command line without a display (quintar --help).

The user interface is in Chinese; job files (.qvt) are GBK-encoded text.]=])
set(CPACK_PACKAGE_CONTACT "Quintar <support@quintar.example.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quintar.example.com/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The job files and the interface are Chinese: a CJK font and Qt's Chinese texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei, qt6-translations-l10n")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Stripped by the install rule above.
set(CPACK_STRIP_FILES OFF)
include(CPack)
