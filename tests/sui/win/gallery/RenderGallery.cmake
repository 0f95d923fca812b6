# Renders one gallery with sui-window (headless, fixed font; INPUT: a script played after the first
# paint) and fails on anything it reports: a
# markup error, an image that does not load, any other trace line, or no picture.
file(REMOVE ${PNG})
set(script "")
if(INPUT)
  set(script --input ${INPUT})
endif()
execute_process(COMMAND ${TOOL} ${MARKUP} --resources ${RESOURCES} --fixed-font --png ${PNG} ${script}
                RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_VARIABLE output)
# A headless run ends as cancelled (2) once the window was painted.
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
