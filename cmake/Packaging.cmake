# Install layout in the manner of the Linux desktop, and a .deb built with CPack.
# soramado itself is installed by src/app; here come the demo, the desktop files and the watch units.

install(TARGETS soramado-demo-catalogue RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS packaging/soramado-demo.sh DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME soramado-demo)
install(FILES demo/keys.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/soramado/demo)
install(FILES packaging/soramado.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/soramado.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/io.github.soramado.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The watch run's systemd user units, in lib/systemd/user under the prefix (both /usr and
# /usr/local are on the user manager's search path). ExecStart names the installed
# soramado-cli, so the service is written at install time, when the prefix in force is known
# (/usr for the .deb, whatever `cmake --install --prefix` says otherwise).
set(SORAMADO_UNIT_STAGE ${PROJECT_BINARY_DIR}/systemd-user)
install(CODE "
  set(SORAMADO_CLI \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/soramado-cli\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/soramado-watch.service.in\"
                 \"${SORAMADO_UNIT_STAGE}/soramado-watch.service\" @ONLY)"
  COMPONENT systemd-units)
install(FILES ${SORAMADO_UNIT_STAGE}/soramado-watch.service packaging/soramado-watch.timer
  DESTINATION lib/systemd/user COMPONENT systemd-units)

set(SORAMADO_PACKAGE_MAINTAINER "soramado maintainers <maintainers@soramado.invalid>" CACHE STRING
    "Maintainer field of the .deb")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME soramado)
set(CPACK_PACKAGE_VENDOR soramado)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Catch-up radio programme finder: search, play and record")
set(CPACK_PACKAGE_DESCRIPTION
    "soramado searches a broadcaster's catch-up radio catalogue with a regular expression,\n\
lists the matching series and their episodes, and plays an episode through VLC or ffplay\n\
or records its sound to an .m4a file with ffmpeg. soramado-cli does the same from the\n\
command line and records every new episode of followed series unattended (systemd user\n\
timer soramado-watch.timer). soramado-demo tries it all offline against a made-up\n\
catalogue served on 127.0.0.1.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SORAMADO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Linked libraries come from dpkg-shlibdeps. libvlc is loaded at run time, so it is named
# here, with the plugins that play HLS and reach the sound system; without VLC the app
# refuses to start. ffmpeg (ffplay and Record modes, the demo's audio) and espeak-ng (the
# demo's speech) are recommended: the app runs without them, with those modes switched off.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libvlc5, vlc-plugin-base")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, espeak-ng, fonts-noto-cjk")
include(CPack)
