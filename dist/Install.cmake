# What `cmake --install` puts where, and the Debian package that CPack builds from it.
#   programs           bin/tarvel, bin/tarvel-cli, bin/tarvel-sim
#   language module    share/tarvel/tarvel.ENU (the program looks there when it is not beside it)
#   desktop entry      share/applications/org.tarvel.Tarvel.desktop
#   AppStream          share/metainfo/org.tarvel.Tarvel.metainfo.xml
#   icon               share/icons/hicolor/scalable/apps/org.tarvel.Tarvel.svg
include(GNUInstallDirs)

set(TARVEL_APP_ID org.tarvel.Tarvel)
set(TARVEL_DIST_DIR ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS tarvel tarvel-cli tarvel-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TARVEL_LANGUAGE_MODULE} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvel)
install(FILES ${TARVEL_DIST_DIR}/${TARVEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${TARVEL_DIST_DIR}/${TARVEL_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/dist/${TARVEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${TARVEL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TARVEL_DIST_DIR}/${TARVEL_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# cpack -G DEB (from the build folder) gives tarvel_<version>_<arch>.deb. The libraries the
# programs link are found by dpkg-shlibdeps; what Qt loads at run time is named here.
set(CPACK_PACKAGE_NAME tarvel)
set(CPACK_PACKAGE_VENDOR "Tarvel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration and diagnostic tool of the Tarvel pedal signal modifier")
set(CPACK_PACKAGE_DESCRIPTION
    "Finds the Tarvel device on a serial port, shows its live values, edits and writes its\n\
characteristic, records drives, captures oscilloscope traces and replaces its program.\n\
Includes tarvel-cli, a command-line companion, and tarvel-sim, a simulated device.")
set(CPACK_PACKAGE_CONTACT "Tarvel developers <support@tarvel.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SVG plugin that draws the command icons is loaded, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-liberation")
set(CPACK_STRIP_FILES ON)
include(CPack)
