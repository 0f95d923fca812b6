#!/bin/bash
# Setup on a shipped scenario with its person, in a network namespace of its own (the routers on
# port 80), with every page, pop-up and message box pictured into a folder of the test's own; then
# the pictures are checked (setup-pictures-check): each must show what it is named after.
#   pictured-run.sh SETUP CHECK FOLDER NAME [SETUP ARGUMENTS...]
# runs apps/win/scenarios/NAME.json with NAME.user.json (SCENARIOS: their folder), prints the
# program's report, "status N" (the entry's exit code) and the check's verdict; exits with N.
set -u
setup=$1 check=$2 folder=$3 scenarios=$4 name=$5
shift 5
rm -rf "$folder"
unshare -rn bash -c 'ip link set lo up && exec "$@"' -- "$setup" --scenario "$scenarios/$name.json" \
    --user "$scenarios/$name.user.json" --pages "$folder" "$@"
status=$?
echo "status $status"
"$check" "$folder"
checked=$?
# 1 is the check's own verdict, already printed; anything else is a check that could not run.
if [ "$checked" -gt 1 ]; then echo "pictures: FAILED (the check ended with $checked)"; fi
exit $status
