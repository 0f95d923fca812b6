#!/bin/bash
# --pages into a folder an earlier run wrote its pictures into: the program removes the pictures the
# earlier run's manifest names, replaces the manifest with its own, and keeps every other file, also
# one named as the program names its pictures (a camera's "2024-05-17-beach.png").
#   earlier-pictures.sh PROGRAM SCENARIO PLAN MANIFEST [CHECK]
# The plan may end the run early (it only has to picture a page or two). MANIFEST is the file the
# program lists its pictures in ("pictures.tsv", tab-separated rows, for the Windows program; a name
# a line for the Mac program's). CHECK, when given, is the pictures check of the program (the
# Windows program's): the folder must then pass it. Prints a line per finding; exits 1 when one
# failed.
set -u
program=$1 scenario=$2 plan=$3 manifest=$4 check=${5:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/earlier-pictures.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
pages=$work/pages
mkdir -p "$pages"
# What the earlier run left: a picture past any this run writes, one this run may write again, and
# its manifest naming them.
printf 'earlier picture' >"$pages/99-EarlierRunPage.png"
printf 'earlier picture' >"$pages/01-PrepareSetupPage.png"
for picture in 99-EarlierRunPage.png 01-PrepareSetupPage.png; do
    case $manifest in
    *.tsv) printf '%s\tpage\t%s\n' "$picture" "${picture:3:-4}" ;;
    *) printf '%s\n' "$picture" ;;
    esac
done >"$pages/$manifest"
# A person's own files: notes, photos named by date (as cameras and screenshot tools name them),
# and a link named like a picture, none of them the program's.
person=(notes.txt holiday.png 2024-05-17-beach.png 2023-holiday.png 1-cover.png 20240517-scan.png)
for file in "${person[@]}"; do printf 'theirs' >"$pages/$file"; done
printf 'precious' >"$work/linked.png"
ln -s "$work/linked.png" "$pages/50-Link.png"

unshare -rn bash -c 'ip link set lo up && exec "$@"' -- "$program" --scenario "$scenario" --user "$plan" \
    --pages "$pages" >"$work/out" 2>&1
echo "the run ended with $?"
failures=0
finding() {
    if [ "$1" = ok ]; then echo "ok: $2"; else echo "FAILED: $2"; failures=$((failures + 1)); fi
}
[ ! -e "$pages/99-EarlierRunPage.png" ] && finding ok "the earlier run's picture is gone" ||
    finding failed "the earlier run's picture 99-EarlierRunPage.png is still there"
[ "$(cat "$pages/01-PrepareSetupPage.png" 2>/dev/null)" != 'earlier picture' ] &&
    finding ok "the earlier run's picture this run may write again is gone or new" ||
    finding failed "the earlier run's 01-PrepareSetupPage.png is still there"
kept=1
for file in "${person[@]}"; do [ "$(cat "$pages/$file" 2>/dev/null)" = theirs ] || kept=0; done
[ -L "$pages/50-Link.png" ] && [ "$(cat "$work/linked.png")" = precious ] || kept=0
[ "$kept" = 1 ] && finding ok "the person's files are kept" ||
    { finding failed "a file that is not the program's was removed or changed:"; ls -l "$pages"; }
# This run's manifest: this run's pictures only, each there.
pictured=$(cut -f1 "$pages/$manifest" 2>/dev/null | tr '\n' ' ')
grep -q EarlierRunPage "$pages/$manifest" 2>/dev/null && finding failed "the manifest still lists the earlier run" ||
    finding ok "the manifest lists this run only"
listed=1
for picture in $pictured; do [ -f "$pages/$picture" ] && [ ! -L "$pages/$picture" ] || listed=0; done
[ -n "$pictured" ] && [ "$listed" = 1 ] && finding ok "this run pictured (its manifest): $pictured" ||
    { finding failed "the manifest '$manifest' names no picture, or one that is not there: '$pictured'"; cat "$work/out"; }
if [ -n "$check" ]; then
    # The person's own pictures are no pictures of the run: the check looks at the run's files only.
    for file in "${person[@]}" 50-Link.png; do rm -f "$pages/$file"; done
    "$check" "$pages" && finding ok "the folder passes the pictures check" || finding failed "the pictures check"
fi
[ "$failures" = 0 ]
