# Runs SetupMac on the same Mac without a pass back and with four, and fails when the second run's
# peak memory exceeds the first's by more than BOUND_KB: what a pass allocates must go with it.
# Both runs must pass their scenario. Peak memory, not time, so a loaded machine does not matter.
# SETUP_MAC: the program; HERE: this folder; NONE, FOUR: the runs, each HERE/RUN-107.json and its
# person HERE/plans/RUN.user.json; BOUND_KB: the growth allowed.

# AddressSanitizer holds freed memory back (up to 256 MB) to catch its later use, and keeps the
# stack of every allocation; both count in the peak and grow with any work, so this check has it
# reuse freed memory at once and keep no stacks (the other runs of the program keep both).
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:quarantine_size_mb=0:malloc_context_size=0")

function(peak_memory_of run out)
  set(scenario ${HERE}/${run}-107.json)
  set(plan ${HERE}/plans/${run}.user.json)
  execute_process(COMMAND unshare -rn bash -c "ip link set lo up && exec \"$@\"" -- ${SETUP_MAC}
                          --scenario ${scenario} --user ${plan}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  message("${output}${errors}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "SetupMac on ${scenario} ended with ${result}")
  endif()
  if(NOT output MATCHES "\npeak memory: ([0-9]+) kB\n")
    message(FATAL_ERROR "SetupMac on ${scenario} printed no peak memory")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

peak_memory_of(${NONE} none)
peak_memory_of(${FOUR} four)
math(EXPR growth "${four} - ${none}")
message("peak memory: ${none} kB without a pass back, ${four} kB with four (${growth} kB more; at most ${BOUND_KB})")
if(growth GREATER BOUND_KB)
  message(FATAL_ERROR "four passes back grew the peak memory by ${growth} kB (more than ${BOUND_KB} kB)")
endif()
