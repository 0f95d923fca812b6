#!/bin/bash
# --pages into a folder an earlier run wrote its pictures into: the program starts the folder with
# this run's pictures only (the earlier run's pictures and manifest go), and keeps every other file.
#   earlier-pictures.sh PROGRAM SCENARIO PLAN [CHECK]
# The plan may end the run early (it only has to picture a page or two). CHECK, when given, is the
# pictures check of a program that writes a manifest "pictures.tsv" beside its pictures (the
# Windows program): the earlier run's manifest must go too, and the folder must then pass the
# check. Prints a line per finding; exits 1 when one failed.
set -u
program=$1 scenario=$2 plan=$3 check=${4:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/earlier-pictures.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
pages=$work/pages
mkdir -p "$pages"
# What the earlier run left: a picture past any this run writes, one this run writes again, and
# its manifest listing them; and a person's own files, which are not the program's.
printf 'earlier picture' >"$pages/99-EarlierRunPage.png"
printf 'earlier picture' >"$pages/01-PrepareSetupPage.png"
[ -z "$check" ] || printf '99-EarlierRunPage.png\tpage\tEarlierRunPage\n' >"$pages/pictures.tsv"
printf 'notes' >"$pages/notes.txt"
printf 'a photo' >"$pages/holiday.png"

unshare -rn bash -c 'ip link set lo up && exec "$@"' -- "$program" --scenario "$scenario" --user "$plan" \
    --pages "$pages" >"$work/out" 2>&1
echo "the run ended with $?"
failures=0
finding() {
    if [ "$1" = ok ]; then echo "ok: $2"; else echo "FAILED: $2"; failures=$((failures + 1)); fi
}
[ ! -e "$pages/99-EarlierRunPage.png" ] && finding ok "the earlier run's picture is gone" ||
    finding failed "the earlier run's picture 99-EarlierRunPage.png is still there"
if [ -n "$check" ]; then
    grep -q EarlierRunPage "$pages/pictures.tsv" 2>/dev/null && finding failed "the manifest still lists the earlier run" ||
        finding ok "the manifest lists this run only"
fi
[ -e "$pages/notes.txt" ] && [ -e "$pages/holiday.png" ] && finding ok "the other files are kept" ||
    finding failed "a file that is not the program's was removed"
ls "$pages"/[0-9]*-*.png >/dev/null 2>&1 && finding ok "this run pictured: $(cd "$pages" && ls [0-9]*-*.png | tr '\n' ' ')" ||
    { finding failed "this run wrote no picture"; cat "$work/out"; }
if [ -n "$check" ]; then
    # The person's own picture is no picture of the run: the check looks at the run's files only.
    rm -f "$pages/holiday.png"
    "$check" "$pages" && finding ok "the folder passes the pictures check" || finding failed "the pictures check"
fi
[ "$failures" = 0 ]
