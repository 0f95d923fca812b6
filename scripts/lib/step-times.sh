# Wall and processor time of each step of a script, printed as a table when the script ends
# (passed or not). Sourced: `step NAME` ends the step before it and starts NAME; `end_steps TEXT`
# ends the last one and prints the table with TEXT beneath.
# Processor time is the user and system time of the script's finished child processes (the
# shell's cutime and cstime), so every compiler, linker and test program of a step counts.

_step_names=()
_step_walls=()
_step_cpus=()
_step_name=""
_step_wall_start=0
_step_cpu_start=0
_step_started=$(date +%s.%N)
_step_ticks=$(getconf CLK_TCK)

# Processor time of the finished children, in clock ticks.
_step_child_ticks() {
  local stat
  stat=$(</proc/$$/stat)
  stat=${stat##*) }  # the fields after the program's name, which may hold spaces
  local fields=($stat)
  echo $((fields[13] + fields[14]))
}

_step_close() {
  [[ -n "$_step_name" ]] || return 0
  local now cpu
  now=$(date +%s.%N)
  cpu=$(_step_child_ticks)
  _step_names+=("$_step_name")
  _step_walls+=("$(awk -v a="$_step_wall_start" -v b="$now" 'BEGIN { printf "%d", b - a + 0.5 }')")
  _step_cpus+=($(((cpu - _step_cpu_start + _step_ticks / 2) / _step_ticks)))
  _step_name=""
}

_step_clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

step() {
  _step_close
  _step_name="$*"
  _step_wall_start=$(date +%s.%N)
  _step_cpu_start=$(_step_child_ticks)
  echo "== $* ($(_step_clock "$(awk -v a="$_step_started" -v b="$_step_wall_start" 'BEGIN { printf "%d", b - a }')"))"
}

_step_table() {
  _step_close
  [[ ${#_step_names[@]} -gt 0 ]] || return 0
  local i wall=0 cpu=0
  echo
  printf '%-64s %9s %11s\n' "step" "wall m:s" "process m:s"
  for i in "${!_step_names[@]}"; do
    printf '%-64s %9s %11s\n' "${_step_names[i]:0:64}" "$(_step_clock "${_step_walls[i]}")" "$(_step_clock "${_step_cpus[i]}")"
    wall=$((wall + _step_walls[i]))
    cpu=$((cpu + _step_cpus[i]))
  done
  printf '%-64s %9s %11s   (%s processors)\n' "total" "$(_step_clock "$wall")" "$(_step_clock "$cpu")" "$(nproc)"
}

end_steps() {
  _step_table
  _step_names=()
  echo "$*"
}

# A failing step still shows where the time went, and which step it was.
_step_on_exit() {
  local status=$?
  local failed=$_step_name
  _step_table
  if [[ $status -ne 0 && -n "$failed" ]]; then echo "FAILED in step: $failed (status $status)"; fi
}
trap _step_on_exit EXIT
