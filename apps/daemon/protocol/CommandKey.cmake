# The daemon command key's form: 56 letters and digits. The build refuses any other value; run as a
# script (cmake -DKEY=... -P CommandKey.cmake) it checks one value.
function(sxi_check_daemon_command_key key)
  string(LENGTH "${key}" length)
  if(NOT length EQUAL 56)
    message(FATAL_ERROR "SXI_DAEMON_COMMAND_KEY must be 56 characters long, not ${length}")
  endif()
  if(NOT key MATCHES "^[A-Za-z0-9]+$")
    message(FATAL_ERROR "SXI_DAEMON_COMMAND_KEY must hold only letters and digits")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED KEY)
  sxi_check_daemon_command_key("${KEY}")
endif()
