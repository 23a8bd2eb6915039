# Two Debian packages: `critterstack` (the game and its data, desktop integration) and
# `critter-server` (the service). `./scripts/package` builds them; `cpack -G DEB` in any build tree
# does the same with that tree's binaries.
include(GNUInstallDirs)

set(CRITTER_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
set(CRITTER_PACKAGING_OUT "${CMAKE_BINARY_DIR}/packaging")
set(CRITTER_MAINTAINER "Critter Stack maintainers <maintainers@users.noreply.c-seed-73e0f5d0.example>")

# Man pages and changelogs go in compressed, as Debian wants them; -n keeps the archive repeatable.
set(CRITTER_PACKAGING_GENERATED "")
function(critter_gzip_doc template output)
  configure_file("${template}" "${CRITTER_PACKAGING_OUT}/${output}" @ONLY)
  add_custom_command(OUTPUT "${CRITTER_PACKAGING_OUT}/${output}.gz"
    COMMAND gzip -9nkf "${CRITTER_PACKAGING_OUT}/${output}"
    DEPENDS "${CRITTER_PACKAGING_OUT}/${output}" "${template}"
    VERBATIM)
  set(CRITTER_PACKAGING_GENERATED ${CRITTER_PACKAGING_GENERATED} "${CRITTER_PACKAGING_OUT}/${output}.gz" PARENT_SCOPE)
endfunction()

critter_gzip_doc("${CRITTER_PACKAGING_DIR}/critterstack.6" critterstack.6)
critter_gzip_doc("${CRITTER_PACKAGING_DIR}/critter-server.8" critter-server.8)
foreach(package critterstack critter-server)
  set(PACKAGE ${package})
  file(MAKE_DIRECTORY "${CRITTER_PACKAGING_OUT}/${package}")
  critter_gzip_doc("${CRITTER_PACKAGING_DIR}/changelog.in" ${package}/changelog)
endforeach()
configure_file("${CRITTER_PACKAGING_DIR}/io.github.critterstack.CritterStack.metainfo.xml"
  "${CRITTER_PACKAGING_OUT}/io.github.critterstack.CritterStack.metainfo.xml" @ONLY)
add_custom_target(critter_packaging_docs ALL DEPENDS ${CRITTER_PACKAGING_GENERATED})

# The game
# Debian keeps games in /usr/games; the data stays in /usr/share/critterstack, found from there.
install(TARGETS critterstack RUNTIME DESTINATION games COMPONENT game)
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION ${CMAKE_INSTALL_DATADIR}/critterstack/assets
  COMPONENT game
  PATTERN "source" EXCLUDE PATTERN "README.md" EXCLUDE PATTERN ".gitignore" EXCLUDE)
install(FILES "${CMAKE_SOURCE_DIR}/config/default.json" DESTINATION ${CMAKE_INSTALL_DATADIR}/critterstack/config
  COMPONENT game)
install(FILES "${CRITTER_PACKAGING_DIR}/critterstack.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  COMPONENT game)
install(FILES "${CRITTER_PACKAGING_DIR}/critterstack.svg"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT game)
install(FILES "${CRITTER_PACKAGING_OUT}/io.github.critterstack.CritterStack.metainfo.xml"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES "${CRITTER_PACKAGING_OUT}/critterstack.6.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES "${CRITTER_PACKAGING_DIR}/copyright" "${CRITTER_PACKAGING_OUT}/critterstack/changelog.gz"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/critterstack COMPONENT game)

# The server
install(TARGETS critter-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(FILES "${CMAKE_SOURCE_DIR}/config/server.json" DESTINATION /etc/critter-server
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ COMPONENT server)
install(FILES "${CRITTER_PACKAGING_DIR}/critter-server.service" DESTINATION /lib/systemd/system COMPONENT server)
install(FILES "${CRITTER_PACKAGING_OUT}/critter-server.8.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)
install(FILES "${CRITTER_PACKAGING_DIR}/copyright" "${CRITTER_PACKAGING_OUT}/critter-server/changelog.gz"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/critter-server COMPONENT server)

# Control scripts under their Debian names.
foreach(script postinst prerm postrm conffiles)
  configure_file("${CRITTER_PACKAGING_DIR}/critter-server.${script}" "${CRITTER_PACKAGING_OUT}/server-control/${script}"
    COPYONLY)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME critterstack)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Critter Stack")
set(CPACK_PACKAGE_CONTACT "${CRITTER_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CRITTER_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME critterstack)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-noto-cjk")
set(CPACK_COMPONENT_GAME_DESCRIPTION "physics stacking game with animals
Slide the waiting animal sideways, turn it and let go: it drops onto a small
floating platform. Every animal that stays on adds to the tower; the first
one that tumbles off ends the game. Records and lifetime totals are kept for
a normal and a small platform, and results go to a score server.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME critter-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, init-system-helpers (>= 1.54~)")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "score server for Critter Stack
Keeps the accounts and results of Critter Stack players and answers with
their daily rank. Runs as a systemd service under its own system user, with
its SQLite database in /var/lib/critter-server.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  "${CRITTER_PACKAGING_OUT}/server-control/postinst"
  "${CRITTER_PACKAGING_OUT}/server-control/prerm"
  "${CRITTER_PACKAGING_OUT}/server-control/postrm"
  "${CRITTER_PACKAGING_OUT}/server-control/conffiles")

include(CPack)
