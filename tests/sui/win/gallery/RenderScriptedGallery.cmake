# Renders a gallery after a few user steps (a selection, the focus moved) with sui-window, headless
# and in the fixed font, optionally themed; fails on anything it reports or no picture. STEPS holds
# the script's lines separated by ";" and the picture is taken after them.
file(REMOVE ${PNG})
string(REPLACE ";" "\n" script "${STEPS}")
set(input ${PNG}.input)
file(WRITE ${input} "${script}\npng ${PNG}\n")
set(extra)
if(THEMED)
  list(APPEND extra --visual-styles)
endif()
execute_process(COMMAND ${TOOL} ${MARKUP} --resources ${RESOURCES} --fixed-font ${extra} --input ${input}
                RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_VARIABLE output)
if(NOT result EQUAL 2)
  message(FATAL_ERROR "sui-window ended with ${result}:\n${errors}")
endif()
if(NOT errors STREQUAL "")
  message(FATAL_ERROR "sui-window reported:\n${errors}")
endif()
if(NOT EXISTS ${PNG})
  message(FATAL_ERROR "no picture was written to ${PNG}")
endif()
message(STATUS "the gallery is in ${PNG}")
