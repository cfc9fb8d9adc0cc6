# Install layout in the manner of the Linux desktop, and a .deb built with CPack.
# soramado itself is installed by src/app; here come the demo, the desktop files and the watch units.

install(TARGETS soramado-demo-catalogue RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS packaging/soramado-demo.sh DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME soramado-demo)
install(FILES demo/keys.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/soramado/demo)
install(FILES packaging/soramado.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/soramado.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# PNG icons in the sizes icon themes look up first, rendered from the SVG at build time.
find_program(SORAMADO_RSVG_CONVERT rsvg-convert REQUIRED)
set(SORAMADO_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_files)
foreach(size IN LISTS SORAMADO_ICON_SIZES)
  set(icon ${PROJECT_BINARY_DIR}/icons/${size}x${size}/soramado.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${SORAMADO_RSVG_CONVERT} --width ${size} --height ${size} --output ${icon}
      ${PROJECT_SOURCE_DIR}/packaging/soramado.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/soramado.svg
    COMMENT "Rendering the ${size}x${size} icon" VERBATIM)
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The Debian documentation (the licence in the machine-readable copyright format, the
# changelog, a commented settings file) and the manual pages, compressed without a time stamp so that the package
# builds the same each time.
function(soramado_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${source} ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}" VERBATIM)
endfunction()
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/doc ${PROJECT_BINARY_DIR}/man)
set(changelog_gz ${PROJECT_BINARY_DIR}/doc/changelog.gz)
soramado_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${changelog_gz})
set(man_pages)
foreach(page soramado soramado-cli soramado-demo soramado-demo-catalogue)
  soramado_gzip(${PROJECT_SOURCE_DIR}/packaging/man/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  list(APPEND man_pages ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(soramado-package-files ALL DEPENDS ${icon_files} ${changelog_gz} ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${changelog_gz} packaging/soramado.conf.example DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/io.github.soramado.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Shell completion where Debian's bash-completion and zsh look for it.
install(FILES packaging/completion/soramado-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME soramado-cli)
install(FILES packaging/completion/_soramado-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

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
    "soramado searches a broadcaster's catch-up radio catalogue with a regular\n\
expression, lists the matching series and their episodes, and plays an episode\n\
through VLC or ffplay or records its sound to an .m4a file with ffmpeg.\n\
soramado-cli does the same from the command line and records every new episode\n\
of the followed series unattended (systemd user timer soramado-watch.timer).\n\
soramado-demo tries it all offline against a made-up catalogue served on\n\
127.0.0.1.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SORAMADO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Linked libraries come from dpkg-shlibdeps. libvlc is loaded at run time, so it is named
# here, with the plugins that play HLS and reach the sound system; without VLC the app
# refuses to start. Qt's platform plugins are loaded at run time too, and without them no
# window opens at all. libcurl (over OpenSSL 3) is loaded at the first request, so it is
# named too. ffmpeg (ffplay and Record modes, the demo's audio) and espeak-ng (the
# demo's speech) are recommended: the app runs without them, with those modes switched off.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libvlc5, vlc-plugin-base, qt6-qpa-plugins, libcurl4, libssl3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, espeak-ng, fonts-noto-cjk")
include(CPack)
