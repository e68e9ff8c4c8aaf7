# Linux desktop integration and the Debian package (CPack), for a build of the
# window on Linux: `cpack -G DEB` in the build tree (scripts/package-deb.sh does it
# all). The program and its enclosed files are installed by app/CMakeLists.txt
# (bin/zendri, share/zendri/); this adds the desktop entry and the icons, and
# describes the package. Dependencies on shared libraries are found by
# dpkg-shlibdeps from the binary itself.

include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/resources/zendri.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/zendri-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME zendri.png)
endforeach()

set(ZENDRI_PACKAGE_MAINTAINER "Zendri developers <zendri@localhost>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zendri)
set(CPACK_PACKAGE_VENDOR "Zendri")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "repeats data entry in other programs")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZENDRI_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The summary above is the first line; this is the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zendri replays rows of data pasted into its grid as mouse clicks, pasted
text and key strokes in other programs, column by column, stoppable with ESC.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's text is Korean: without a font that has Hangul every label is a row
# of boxes, so one is a dependency (added to what dpkg-shlibdeps finds).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-nanum | fonts-unfonts-core")
# Qt's own texts (standard buttons, the file chooser) in Korean; English without.
# A colour emoji font for the symbols in the texts ("💡" in the run question, "⚠️"
# in the stop messages): without one they show as boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-color-emoji")
include(CPack)
