# Installation: `cmake --install build --prefix P` gives
#   P/share/tarvelo/            the runnable folder: the program, sheets/, Tav_Wave/, tav_midi/, tav_HELP/
#   P/bin/tarvelo               a link to the program (it finds its files from its own real path)
#   P/share/applications/tarvelo.desktop and P/share/icons/hicolor/<size>/apps/tarvelo.png
# An installed copy whose folder the user cannot write keeps TAV.ini in the user's
# data folder ($XDG_DATA_HOME/tarvelo); a copy in a writable folder keeps it beside
# the program, as the portable runnable folder build/game/ does.
include(GNUInstallDirs)

if(TARVELO_SANITIZE OR TARVELO_FUZZ)
  return()   # checking builds install nothing
endif()

set(TARVELO_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/tarvelo)
set(TARVELO_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(TARVELO_ICON_SIZES 32 48 64 128 256)

# The icon is the first ball of the main sheet, cut out and enlarged pixel for pixel.
add_executable(tarvelo_icons ${PROJECT_SOURCE_DIR}/packaging/MakeIcons.cpp)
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

install(TARGETS tarvelo RUNTIME DESTINATION ${TARVELO_INSTALL_DIR})
install(DIRECTORY ${TARVELO_GAME_DIR}/sheets ${TARVELO_GAME_DIR}/Tav_Wave ${TARVELO_GAME_DIR}/tav_midi
                  ${TARVELO_GAME_DIR}/tav_HELP
        DESTINATION ${TARVELO_INSTALL_DIR})
file(RELATIVE_PATH TARVELO_LINK_TARGET /${CMAKE_INSTALL_BINDIR} /${TARVELO_INSTALL_DIR}/tarvelo)
install(CODE "
  set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bindir}\")
  file(REMOVE \"\${bindir}/tarvelo\")
  file(CREATE_LINK \"${TARVELO_LINK_TARGET}\" \"\${bindir}/tarvelo\" SYMBOLIC)
  message(STATUS \"Installing: \${bindir}/tarvelo -> ${TARVELO_LINK_TARGET}\")")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tarvelo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${TARVELO_ICON_SIZES})
  install(FILES ${TARVELO_ICON_DIR}/${size}x${size}/tarvelo.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
