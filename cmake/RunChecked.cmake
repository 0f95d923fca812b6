# run_checked(COMMAND...): runs a tool from a build script (cmake -P) and stops the script with the
# tool's output when it fails, so that a half-made output is never taken for a finished one. A
# script that sets RUN_CHECKED_SHOW_OUTPUT also shows what a tool that passed said.
function(run_checked)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} ended with ${result}:\n${output}${errors}")
  endif()
  if(RUN_CHECKED_SHOW_OUTPUT)
    message(STATUS "${output}")
  endif()
endfunction()
