#!/bin/bash
# Setup --present on a scenario under a virtual X server of its own: the wizard is shown through
# the X11 presenter and the scripted person acts through X input (xdotool), in a network namespace
# of its own (the routers listen on port 80). Exits 77 (skipped) without Xvfb or xdotool.
#   present-fresh-router.sh SETUP SCENARIO PLAN
set -u
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
    echo "skipped: needs Xvfb and xdotool"
    exit 77
fi
exec unshare -rn bash -c '
    ip link set lo up
    # A display number of this process, as the test X server picks it: the lock files in /tmp are
    # shared with other namespaces, where another server may be starting.
    display=$((1000 + $$ % 50000))
    Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp -noreset -displayfd 4 4>/tmp/present-displayfd.$$ &
    server=$!
    for _ in $(seq 100); do [ -s /tmp/present-displayfd.$$ ] && break; sleep 0.1; done
    number=$(head -n1 /tmp/present-displayfd.$$ 2>/dev/null)
    rm -f /tmp/present-displayfd.$$
    if [ -z "$number" ]; then echo "Xvfb did not start"; kill $server 2>/dev/null; exit 1; fi
    DISPLAY=":$number" "$0" --present --scenario "$1" --user "$2" 2>&1
    status=$?
    kill $server 2>/dev/null
    wait $server 2>/dev/null
    echo "status $status"
' "$@"
