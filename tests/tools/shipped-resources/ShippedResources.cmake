# The ctest shipped-resources: the master string table and every language's "Strings.sus" warn of
# nothing (sui-strings validate), the English table kept in the sources is the master's export,
# every text of the English screens is in the master table with its translations (the screens' texts extracted into a copy of it add no entry without one), and
# every page and pop-up of every language renders without a markup or image error (the pictures
# stay in OUT/screens/<lcid>). TOOL: sui-window, STRINGS: sui-strings, PYTHON: python3, TREE: the
# resource tree, MASTER: the master table, SCREENS: the English screens (with the English table),
# RENDER: render_screens.py.
set(RUN_CHECKED_SHOW_OUTPUT ON)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/RunChecked.cmake)

file(GLOB languages RELATIVE ${TREE}/Setup.app/Contents/Resources/lcid ${TREE}/Setup.app/Contents/Resources/lcid/*)
foreach(lcid IN LISTS languages)
  if(NOT lcid EQUAL 1033)
    run_checked(${STRINGS} validate ${MASTER} --lcid ${lcid})
  endif()
  run_checked(${STRINGS} validate ${TREE}/Setup.app/Contents/Resources/lcid/${lcid}/Strings.sus)
endforeach()

set(copy ${OUT}/extracted.sus)
file(REMOVE ${copy})
configure_file(${MASTER} ${copy} COPYONLY)
file(GLOB screens ${SCREENS}/*.sui)
list(FILTER screens EXCLUDE REGEX "\\.rtf\\.sui$")
run_checked(${STRINGS} extract ${screens} ${copy})

# The English table kept beside the English screens is the master's export.
set(export ${OUT}/exported-1033.sus)
run_checked(${STRINGS} export ${MASTER} --sus --lcid 1033 ${export})
file(SHA256 ${export} exported)
file(SHA256 ${SCREENS}/Strings.sus kept)
if(NOT exported STREQUAL kept)
  message(FATAL_ERROR "${SCREENS}/Strings.sus is not the master table's English export: run\n"
                      "  sui-strings export ${MASTER} --sus --lcid 1033 ${SCREENS}/Strings.sus")
endif()
foreach(lcid IN LISTS languages)
  if(NOT lcid EQUAL 1033)
    run_checked(${STRINGS} validate ${copy} --lcid ${lcid})
  endif()
endforeach()

run_checked(${PYTHON} ${RENDER} ${TOOL} ${TREE} ${OUT}/screens)
