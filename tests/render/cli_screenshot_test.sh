#!/bin/sh
# pelmora script FILE --screenshot: a seeded script played headless, then its picture rendered
# off screen under a private X server (xvfb-run finds a free display). Exit 77 skips.
bin="$1"
command -v xvfb-run >/dev/null 2>&1 || { echo "SKIPPED: xvfb-run is not installed (Debian package xvfb)"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/first_minutes.txt" <<'SCRIPT'
click play
wait 5s
money 100000
click add-dragon
click add-dragon
wait 2s
SCRIPT
xvfb-run -a -s "-screen 0 1280x1280x24 -nolisten tcp" \
  "$bin" script "$dir/first_minutes.txt" --seed 7 --screenshot "$dir/shot.png" --after 1 --size 360x640 \
  >"$dir/out" 2>&1
code=$?
[ $code -eq 0 ] || { echo "FAILED: exit $code"; cat "$dir/out"; exit 1; }
grep -q "^pelmora: wrote $dir/shot.png (360x640, after 1.00 s)$" "$dir/out" || { echo "FAILED: no report line"; cat "$dir/out"; exit 1; }
# A PNG whose header gives 360 x 640.
[ "$(od -An -tx1 -N8 "$dir/shot.png" | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "FAILED: not a PNG"; exit 1; }
[ "$(od -An -tu1 -j16 -N8 "$dir/shot.png" | tr -s ' ' | sed 's/^ //')" = "0 0 1 104 0 0 2 128" ] || { echo "FAILED: not 360x640"; exit 1; }
# The window's options with another command are refused.
"$bin" sim --screenshot "$dir/x.png" >/dev/null 2>"$dir/err"
[ $? -eq 2 ] && grep -q "the window's options go with playing" "$dir/err" || { echo "FAILED: sim took --screenshot"; cat "$dir/err"; exit 1; }
echo "passed"
