# Runs SetupMac on the same Mac without a pass back and with four, and fails when the second run's
# peak heap after a pass exceeds the first's by more than BOUND_KB: what a pass allocates must go
# with it. Both runs must pass their scenario. The heap the program holds at the end of its run
# loop's passes (the allocator's bytes in use), not the resident peak, is compared: the resident
# peak also counts what the allocator keeps for reuse and how the system maps pages, which differ
# between machines and with the load of a run beside (four passes back once added 21 MB to it on
# one loaded machine, as much as the passes held before their pool was drained, and 2-3 MB on
# others). Neither depends on time, so a loaded machine does not matter.
# SETUP_MAC: the program; HERE: this folder; NONE, FOUR: the runs, each HERE/RUN-107.json and its
# person HERE/plans/RUN.user.json; BOUND_KB: the growth allowed.

# AddressSanitizer holds freed memory back (up to 256 MB) to catch its later use, and keeps the
# stack of every allocation; both count in the resident peak and grow with any work, so this check
# has it reuse freed memory at once and keep no stacks (the other runs of the program keep both).
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:quarantine_size_mb=0:malloc_context_size=0")
# The entry samples its heap at every pass only when asked.
set(ENV{SETUPMAC_PEAK_HEAP} 1)

function(peak_memory_of run heap_out resident_out)
  set(scenario ${HERE}/${run}-107.json)
  set(plan ${HERE}/plans/${run}.user.json)
  execute_process(COMMAND unshare -rn bash -c "ip link set lo up && exec \"$@\"" -- ${SETUP_MAC}
                          --scenario ${scenario} --user ${plan}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  # Only the lines this check and its pass rules read: a run's whole report (the daemon's exchanges
  # are most of it) would push the verdict out of a failed run's shortened log.
  string(REGEX MATCHALL "(^|\n)(start [0-9]+|scenario|exit code|result|unexpected|user could not act|objects kept per visit|peak memory|peak heap after a pass|drawing differs): [^\n]*" kept "${output}")
  string(REPLACE ";" "" shown "${kept}")
  message("${shown}${errors}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "SetupMac on ${scenario} ended with ${result}")
  endif()
  if(NOT output MATCHES "\npeak memory: ([0-9]+) kB\npeak heap after a pass: ([0-9]+) kB\n")
    message(FATAL_ERROR "SetupMac on ${scenario} printed no peak memory or heap")
  endif()
  set(${resident_out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(${heap_out} ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()

peak_memory_of(${NONE} none none_resident)
peak_memory_of(${FOUR} four four_resident)
math(EXPR growth "${four} - ${none}")
math(EXPR resident_growth "${four_resident} - ${none_resident}")
message("peak memory: ${none_resident} kB without a pass back, ${four_resident} kB with four (${resident_growth} kB more)")
message("peak heap after a pass: ${none} kB without a pass back, ${four} kB with four (${growth} kB more; at most ${BOUND_KB})")
if(growth GREATER BOUND_KB)
  message(FATAL_ERROR "four passes back grew the peak heap by ${growth} kB (more than ${BOUND_KB} kB)")
endif()
