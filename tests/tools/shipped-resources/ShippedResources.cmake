# The ctest shipped-resources: the master string table and every language's "Strings.sus" warn of
# nothing (sui-strings validate), every text of the English screens is in the master table with
# its translations (the screens' texts extracted into a copy of it add no entry without one), and
# every page and pop-up of every language renders without a markup or image error (the pictures
# stay in OUT/screens/<lcid>). TOOL: sui-window, STRINGS: sui-strings, PYTHON: python3, TREE: the
# resource tree, MASTER: the master table, SCREENS: the English screens, RENDER: render_screens.py.
function(run_checked)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} ended with ${result}:\n${output}${errors}")
  endif()
  message(STATUS "${output}")
endfunction()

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
run_checked(${STRINGS} extract ${screens} ${copy})
foreach(lcid IN LISTS languages)
  if(NOT lcid EQUAL 1033)
    run_checked(${STRINGS} validate ${copy} --lcid ${lcid})
  endif()
endforeach()

run_checked(${PYTHON} ${RENDER} ${TOOL} ${TREE} ${OUT}/screens)
