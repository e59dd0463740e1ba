# cmake -DBUILD=... -DSTAGE=... -DAPP_ID=... -DVERSION=... -DMEDIA=0|1 -DGAMESDIR=...
#   -DDATADIR=... -DMODULEDIR=... -DMODULES_FROM_BIN=...
#   -DDOCDIR=... -DCHANGELOG=0|1 -P check-install.cmake
# Installs the build into a fresh staging folder, a prefix of its own, and
# checks the layout, and that the game started there finds its data and its
# movie decoder.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${STAGE}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(expected
  ${GAMESDIR}/agent-zaza
  ${MODULEDIR}/agent-zaza-movie.so
  ${DATADIR}/assets/01.png
  ${DATADIR}/assets/42.png
  ${DATADIR}/assets/44-686x613.png
  ${DATADIR}/assets/45.gif
  ${DATADIR}/assets@2x/01.png
  ${DATADIR}/assets@3x/45.gif
  ${DATADIR}/art/02-plant.svg
  ${DATADIR}/art/common/agent.svg
  ${DATADIR}/art/45-banner/frame-18.svg
  share/applications/${APP_ID}.desktop
  share/metainfo/${APP_ID}.metainfo.xml
  share/icons/hicolor/scalable/apps/${APP_ID}.svg
  share/man/man6/agent-zaza.6.gz
  share/locale/en/LC_MESSAGES/agent-zaza.mo
  ${DOCDIR}/copyright)
if(CHANGELOG)
  list(APPEND expected ${DOCDIR}/changelog.Debian.gz)
endif()
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
if(MEDIA)
  list(APPEND expected ${DATADIR}/intro.swf ${DATADIR}/outro.swf
    ${DATADIR}/01.mid ${DATADIR}/02.mid ${DATADIR}/03.mid)
endif()
foreach(f ${expected})
  if(NOT EXISTS ${STAGE}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# Nothing of the build tree's program folder lands beside the executable.
file(GLOB games RELATIVE ${STAGE}/${GAMESDIR} ${STAGE}/${GAMESDIR}/*)
if(NOT games STREQUAL "agent-zaza")
  message(FATAL_ERROR "${GAMESDIR}/ holds more than the game: ${games}")
endif()

# The game looks for its movie decoder this way from its own folder.
if(NOT EXISTS ${STAGE}/${GAMESDIR}/${MODULES_FROM_BIN}/agent-zaza-movie.so)
  message(FATAL_ERROR "the game would not find its movie decoder at ${GAMESDIR}/${MODULES_FROM_BIN}")
endif()

set(game ${STAGE}/${GAMESDIR}/agent-zaza)
execute_process(COMMAND ${game} --version OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "agent-zaza ${VERSION}\n")
  message(FATAL_ERROR "the installed game says '${out}' (${rc})")
endif()

# The installed game plays its intro for a moment without a display of its
# own: every picture it shows and the intro's movie decoder are found, for
# it says nothing about them.
execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  timeout 3 ${game} RESULT_VARIABLE rc ERROR_VARIABLE said)
if(NOT rc EQUAL 124 OR NOT said STREQUAL "")
  message(FATAL_ERROR "the installed game ended with ${rc} and said:\n${said}")
endif()
message(STATUS "installed layout is complete")
