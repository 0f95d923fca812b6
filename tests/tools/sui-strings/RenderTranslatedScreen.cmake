# The fixture screen translated into German by sui-strings and shown by sui-window: the tool's
# output is a screen the window loads and paints without a complaint.
# STRINGS: sui-strings, WINDOW: sui-window, SCREEN, TABLE, OUT: a build folder.
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${STRINGS} translate ${SCREEN} ${TABLE} --lcid 1031 ${OUT}/screen-de.sui
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sui-strings translate ended with ${result}:\n${errors}")
endif()
file(REMOVE ${OUT}/screen-de.png)
execute_process(COMMAND ${WINDOW} ${OUT}/screen-de.sui --fixed-font --png ${OUT}/screen-de.png
                RESULT_VARIABLE result ERROR_VARIABLE errors)
# A headless run ends as cancelled (2) once the window was painted.
if(NOT result EQUAL 2 OR NOT errors STREQUAL "" OR NOT EXISTS ${OUT}/screen-de.png)
  message(FATAL_ERROR "sui-window ended with ${result}:\n${errors}")
endif()
