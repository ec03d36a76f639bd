# Installation, by `cmake --install build --prefix P` and by the Debian packages
# (cmake/Package.cmake, prefix /usr). Two components:
#
# game (the package tarvelo)
#   P/share/tarvelo/            sheets/, Tav_Wave/, tav_midi/, tav_HELP/: what the game reads
#   P/libexec/tarvelo/tarvelo   the program. It finds its files beside its own real path:
#                               links to the four folders sit beside it, and the mark
#                               INSTALLED, which sends TAV.ini to the user's data folder
#                               ($XDG_DATA_HOME/tarvelo) even when the folder is writable
#   P/games/tarvelo             a link to the program (P/bin/tarvelo for any prefix but /usr)
#   P/share/applications/org.tarvelo.Tarvelo.desktop, P/share/metainfo/org.tarvelo.Tarvelo.metainfo.xml
#   P/share/icons/hicolor/<size>/apps/tarvelo.png, P/share/man/man6/tarvelo.6.gz
#   P/share/doc/tarvelo/copyright and changelog.gz
# relayd (the package tarvelo-relayd)
#   P/sbin/relayd, P/lib/systemd/system/tarvelo-relayd.service, P/share/man/man8/relayd.8.gz
#   P/share/doc/tarvelo-relayd/copyright and changelog.gz
#
# A portable copy is the runnable folder build/game/ itself: it keeps TAV.ini beside
# the program.
include(GNUInstallDirs)

if(TARVELO_SANITIZE OR TARVELO_FUZZ)
  return()   # checking builds install nothing
endif()

set(TARVELO_APP_ID org.tarvelo.Tarvelo)
set(TARVELO_HOMEPAGE "https://tarvelo.org/" CACHE STRING
    "The game's web address (ending in /): the store metadata's homepage; its screenshots/ holds what packaging/screenshots.sh takes")
set(TARVELO_MAINTAINER "The Tarvelo developers <packages@tarvelo.org>" CACHE STRING
    "Who answers for the Debian packages (their Maintainer and changelog)")

set(TARVELO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tarvelo)
set(TARVELO_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/tarvelo)
set(TARVELO_GAME_FOLDERS sheets Tav_Wave tav_midi tav_HELP)
set(TARVELO_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(TARVELO_ICON_SIZES 32 48 64 128 256)
set(TARVELO_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(PACKAGING_SRC ${PROJECT_SOURCE_DIR}/packaging)

# ---- what the build makes for the installation -------------------------------------------------

# The icon is the first ball of the main sheet, cut out and enlarged pixel for pixel.
add_executable(tarvelo_icons ${PACKAGING_SRC}/MakeIcons.cpp)
target_link_libraries(tarvelo_icons PRIVATE Qt6::Gui)
target_compile_options(tarvelo_icons PRIVATE ${TARVELO_WARN_FLAGS})
set_target_properties(tarvelo_icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TARVELO_TOOLS_DIR})
set(TARVELO_ICON_FILES)
foreach(size ${TARVELO_ICON_SIZES})
  list(APPEND TARVELO_ICON_FILES ${TARVELO_ICON_DIR}/${size}x${size}/tarvelo.png)
endforeach()
add_custom_command(
  OUTPUT ${TARVELO_ICON_FILES}
  COMMAND $<TARGET_FILE:tarvelo_icons> ${TARVELO_GAME_DIR}/sheets/Pic_Etc.png ${TARVELO_ICON_DIR}
          ${TARVELO_ICON_SIZES}
  DEPENDS tarvelo_icons ${TARVELO_GAME_DIR}/sheets/Pic_Etc.png
  COMMENT "Cutting the desktop icons out of the main sheet"
  VERBATIM)
add_custom_target(game_icons ALL DEPENDS ${TARVELO_ICON_FILES})
add_dependencies(game_icons game_sheets)

# The store metadata and the manual pages carry the version and the date of the release.
set(TARVELO_METAINFO ${TARVELO_PACKAGING_DIR}/${TARVELO_APP_ID}.metainfo.xml)
configure_file(${PACKAGING_SRC}/${TARVELO_APP_ID}.metainfo.xml.in ${TARVELO_METAINFO} @ONLY)
set(TARVELO_DOC_FILES)
foreach(page tarvelo.6 relayd.8)
  configure_file(${PACKAGING_SRC}/${page}.in ${TARVELO_PACKAGING_DIR}/${page} @ONLY)
  add_custom_command(
    OUTPUT ${TARVELO_PACKAGING_DIR}/${page}.gz
    COMMAND gzip -9nkf ${TARVELO_PACKAGING_DIR}/${page}
    DEPENDS ${TARVELO_PACKAGING_DIR}/${page}
    VERBATIM)
  list(APPEND TARVELO_DOC_FILES ${TARVELO_PACKAGING_DIR}/${page}.gz)
endforeach()
# The packages' changelog: the releases of the store metadata.
add_custom_command(
  OUTPUT ${TARVELO_PACKAGING_DIR}/changelog.gz
  COMMAND python3 ${PACKAGING_SRC}/debian_changelog.py ${TARVELO_METAINFO} tarvelo ${TARVELO_MAINTAINER}
          ${TARVELO_PACKAGING_DIR}/changelog.gz
  DEPENDS ${TARVELO_METAINFO} ${PACKAGING_SRC}/debian_changelog.py
  VERBATIM)
list(APPEND TARVELO_DOC_FILES ${TARVELO_PACKAGING_DIR}/changelog.gz)
add_custom_target(install_docs ALL DEPENDS ${TARVELO_DOC_FILES})

# The screenshots the store metadata names: the title and a game in progress, taken
# from the runnable folder on a private Xvfb display (built on demand: it takes half
# a minute and needs Xvfb).
add_custom_target(screenshots
  COMMAND bash ${PACKAGING_SRC}/screenshots.sh $<TARGET_FILE:tarvelo> ${TARVELO_GAME_DIR} ${CMAKE_BINARY_DIR}/screenshots
  COMMENT "Taking the screenshots under Xvfb"
  VERBATIM)
add_dependencies(screenshots tarvelo game_assets)

# ---- the game ----------------------------------------------------------------------------------

install(TARGETS tarvelo RUNTIME DESTINATION ${TARVELO_PROGRAM_DIR} COMPONENT game)
install(FILES ${PACKAGING_SRC}/INSTALLED DESTINATION ${TARVELO_PROGRAM_DIR} COMPONENT game)
foreach(folder ${TARVELO_GAME_FOLDERS})
  install(DIRECTORY ${TARVELO_GAME_DIR}/${folder} DESTINATION ${TARVELO_DATA_DIR} COMPONENT game)
endforeach()
# The links are made at install time, under whatever prefix the installation has then.
file(RELATIVE_PATH data_from_program /${TARVELO_PROGRAM_DIR} /${TARVELO_DATA_DIR})
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  function(tarvelo_link target link)
    get_filename_component(folder \"\${link}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${folder}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"\${target}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> \${target}\")
  endfunction()
  foreach(folder ${TARVELO_GAME_FOLDERS})
    tarvelo_link(\"${data_from_program}/\${folder}\" \"\${root}/${TARVELO_PROGRAM_DIR}/\${folder}\")
  endforeach()
  # A system-wide installation puts the game where the system keeps its games.
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(bindir games)
  else()
    set(bindir ${CMAKE_INSTALL_BINDIR})
  endif()
  file(RELATIVE_PATH program \"/\${bindir}\" \"/${TARVELO_PROGRAM_DIR}/tarvelo\")
  tarvelo_link(\"\${program}\" \"\${root}/\${bindir}/tarvelo\")
  " COMPONENT game)
install(FILES ${PACKAGING_SRC}/${TARVELO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
install(FILES ${TARVELO_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
foreach(size ${TARVELO_ICON_SIZES})
  install(FILES ${TARVELO_ICON_DIR}/${size}x${size}/tarvelo.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()
install(FILES ${TARVELO_PACKAGING_DIR}/tarvelo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${PACKAGING_SRC}/copyright ${TARVELO_PACKAGING_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvelo COMPONENT game)

# ---- the relay server --------------------------------------------------------------------------

install(TARGETS relayd RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT relayd)
# The unit names the program by its full installed path, known only at install time.
install(CODE "
  set(RELAYD_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SBINDIR}/relayd\")
  set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/tarvelo-relayd.service\")
  configure_file(\"${PACKAGING_SRC}/tarvelo-relayd.service.in\" \"\${unit}\" @ONLY)
  message(STATUS \"Installing: \${unit}\")
  " COMPONENT relayd)
install(FILES ${TARVELO_PACKAGING_DIR}/relayd.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT relayd)
install(FILES ${PACKAGING_SRC}/copyright ${TARVELO_PACKAGING_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvelo-relayd COMPONENT relayd)

include(cmake/Package.cmake)
