#!/bin/bash
# A picture folder that cannot be made ends a program entry before its run: exit 2 (a bad command
# line) and one line naming the folder and the reason, nothing else.
#   output-folder-exits.sh PROGRAM SCENARIO OPTION...
# For each OPTION (--pages, --gallery) three rows: a folder under a regular file, a folder inside a
# folder without write permission, and that folder itself (it exists but takes no files). Prints a
# line per row; exits 1 when a row failed.
set -u
program=$1 scenario=$2
shift 2
name=$(basename "$program")
work=$(mktemp -d "${TMPDIR:-/tmp}/output-folders.XXXXXX") || exit 1
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
: >"$work/file"
mkdir "$work/locked" && chmod 0555 "$work/locked"

# Root writes in any folder: the rows in the locked folder run the program without the capabilities
# that let it. Where they cannot be dropped, those rows are skipped, saying why.
locked=()
if [ "$(id -u)" = 0 ]; then locked=(setpriv --bounding-set=-dac_override,-dac_read_search --); fi
locked_rows=1
if "${locked[@]}" bash -c ': >"$1/probe"' -- "$work/locked" 2>/dev/null; then
    rm -f "$work/locked/probe"
    echo "skipped: the rows in a folder without write permission (this process writes there all the same)"
    locked_rows=0
fi

failures=0
# row OPTION WHAT FOLDER FAULT [RUNNER...]: FAULT is the line's text after the option
row() {
    local option=$1 what=$2 folder=$3 fault=$4
    shift 4
    local out status err expected
    out=$(timeout 120 "$@" "$program" --scenario "$scenario" "$option" "$folder" 2>"$work/err")
    status=$?
    err=$(cat "$work/err")
    expected="$name: $option: $fault"
    if [ "$status" = 2 ] && [ "$err" = "$expected" ] && [ -z "$out" ]; then
        echo "ok: $name $option, $what: $err"
    else
        echo "FAILED: $name $option, $what: exit $status, output '$out', error output '$err';" \
            "expected exit 2 and the one line '$expected'"
        failures=$((failures + 1))
    fi
}

for option in "$@"; do
    row "$option" "under a regular file" "$work/file/pictures" \
        "cannot make the folder '$work/file/pictures': Not a directory"
    if [ "$locked_rows" = 1 ]; then
        row "$option" "in a folder without write permission" "$work/locked/pictures" \
            "cannot make the folder '$work/locked/pictures': Permission denied" "${locked[@]}"
        row "$option" "a folder without write permission" "$work/locked" \
            "cannot write in the folder '$work/locked': Permission denied" "${locked[@]}"
    fi
done
[ "$failures" = 0 ]
