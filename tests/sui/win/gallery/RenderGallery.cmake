# Renders one gallery with sui-window (headless, fixed font) and fails on anything it reports: a
# markup error, an image that does not load, any other trace line, or no picture. INPUT: a script
# played after the first paint; TOOL_ARGS: further arguments of the tool. With the variant "themed"
# a second picture is rendered with the display's visual styles on.
set(script "")
if(INPUT)
  set(script --input ${INPUT})
endif()
function(render_gallery png)
  file(REMOVE ${png})
  execute_process(COMMAND ${TOOL} ${MARKUP} --resources ${RESOURCES} --fixed-font --png ${png} ${script} ${TOOL_ARGS} ${ARGN}
                  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_VARIABLE output)
  # A headless run ends as cancelled (2) once the window was painted.
  if(NOT result EQUAL 2)
    message(FATAL_ERROR "sui-window ended with ${result}:\n${errors}")
  endif()
  if(NOT errors STREQUAL "")
    message(FATAL_ERROR "sui-window reported:\n${errors}")
  endif()
  if(NOT EXISTS ${png})
    message(FATAL_ERROR "no picture was written to ${png}")
  endif()
  message(STATUS "the gallery is in ${png}")
endfunction()

render_gallery(${PNG})
list(FIND VARIANTS themed themedAt)
if(NOT themedAt EQUAL -1)
  string(REGEX REPLACE "\\.png$" "-themed.png" themed ${PNG})
  render_gallery(${themed} --visual-styles)
endif()
