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
    # It names its display once it accepts connections: waited for until it does or ends, up to
    # three minutes (a start on a loaded machine takes its time); its output goes with a failure.
    numberfile=/tmp/present-displayfd.$$
    outputfile=/tmp/present-xvfb-output.$$
    Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp -noreset -displayfd 4 4>"$numberfile" >"$outputfile" 2>&1 &
    server=$!
    for _ in $(seq 1800); do
        grep -q "^[0-9][0-9]*$" "$numberfile" 2>/dev/null && break
        kill -0 $server 2>/dev/null || break
        sleep 0.1
    done
    number=$(grep -m1 "^[0-9][0-9]*$" "$numberfile" 2>/dev/null)
    rm -f "$numberfile"
    if [ -z "$number" ]; then
        if kill -0 $server 2>/dev/null; then
            echo "Xvfb did not start: it did not name its display within 180 s; its output:"
            kill $server 2>/dev/null
        else
            wait $server
            echo "Xvfb did not start: it ended (status $?) without naming its display; its output:"
        fi
        cat "$outputfile"
        rm -f "$outputfile"
        exit 1
    fi
    rm -f "$outputfile"
    DISPLAY=":$number" "$0" --present --scenario "$1" --user "$2" 2>&1
    status=$?
    kill $server 2>/dev/null
    wait $server 2>/dev/null
    echo "status $status"
' "$@"
