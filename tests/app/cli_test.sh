#!/bin/sh
# The program's exit codes and one-line messages, as a shell sees them. $1 is the pelmora binary.
set -u
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0

# expect CODE PATTERN COMMAND...: the exit code, and a line of standard error matching PATTERN.
expect() {
  code=$1 pattern=$2
  shift 2
  "$@" >"$dir/out" 2>"$dir/err" </dev/null
  got=$?
  if [ "$got" -ne "$code" ] || ! grep -q -- "$pattern" "$dir/err"; then
    echo "FAILED: $* -> exit $got (wanted $code), stderr:"; cat "$dir/err"; fail=1
  fi
}

# play_then_stop DIR: plays headless with the save folder DIR for a second, then sends SIGTERM;
# the exit code is in $code and the output in $dir/out.
play_then_stop() {
  "$bin" play --save-dir "$1" </dev/null >"$dir/out" 2>&1 &
  pid=$!
  sleep 1
  kill -TERM $pid
  wait $pid
  code=$?
}

printf 'dump\nwait 2x\nclick shop\n' >"$dir/bad.txt"
expect 2 "^$dir/bad.txt:2: a time like 2.5s or 120f, not '2x'$" "$bin" script "$dir/bad.txt"
expect 2 "^$dir/bad.txt:3: click needs one of" "$bin" script "$dir/bad.txt"
expect 2 "^$dir/none.txt: cannot be read" "$bin" script "$dir/none.txt"
expect 2 "^pelmora: --bot must be greedy, idle or tapper, not 'x'$" "$bin" sim --bot x
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
  sh -c 'exec "$0" --window' "$bin" >/dev/null 2>"$dir/err" </dev/null
[ $? -eq 1 ] && grep -q "^pelmora: --window needs a display, and there is none$" "$dir/err" ||
  { echo "FAILED: --window without a display"; cat "$dir/err"; fail=1; }
expect 2 "^pelmora: sim plays in memory and never touches a save; drop --save-dir$" "$bin" sim --save-dir "$dir"
expect 2 "^pelmora: --data-dir $dir/nothing is not a folder$" "$bin" sim --data-dir "$dir/nothing"
mkdir "$dir/data"
echo '{"scenes": [{"name": "Loading", "file": "scenes/none.json"}]}' >"$dir/data/scenes.json"
expect 2 '^scenes.json: scenes\[0\].file: "scenes/none.json" does not exist$' "$bin" sim --data-dir "$dir/data"
expect 2 '^scenes.json: scenes\[0\].file: "scenes/none.json" does not exist$' "$bin" check-data --data-dir "$dir/data"
expect 1 "^pelmora: there is no save in $dir/save yet$" "$bin" save export "$dir/p.json" --save-dir "$dir/save"
echo '{"format": "pelmora-save", "version": 1, "values": {"A": 1.5}}' >"$dir/p.json"
expect 2 "^pelmora: $dir/p.json: values.\"A\": must be a whole number or a text, not 1.5$" \
  "$bin" save import "$dir/p.json" --save-dir "$dir/save"
[ ! -e "$dir/save/prefs.db" ] || { echo "FAILED: a broken import made a save"; fail=1; }
echo '{"format": "pelmora-save", "version": 1, "values": {"ARENA_LEVEL": 1, "Currency": "250"}}' >"$dir/p.json"
"$bin" save import "$dir/p.json" --save-dir "$dir/save" >/dev/null || { echo "FAILED: import"; fail=1; }
"$bin" save export "$dir/q.json" --save-dir "$dir/save" >/dev/null || { echo "FAILED: export"; fail=1; }
grep -q '"Currency": "250"' "$dir/q.json" || { echo "FAILED: export after import"; cat "$dir/q.json"; fail=1; }
expect 2 "^pelmora: there are no backups in $dir/save/backups$" "$bin" save restore 1 --save-dir "$dir/save"

# "script -" reads the script from standard input, as "script /dev/stdin" does.
for file in - /dev/stdin; do
  printf 'wait 2f\ndump\n' | "$bin" script "$file" >"$dir/out" 2>"$dir/err" || { echo "FAILED: script $file"; cat "$dir/err"; fail=1; }
  grep -q '"frame":2' "$dir/out" || { echo "FAILED: script $file ran no dump"; cat "$dir/out" "$dir/err"; fail=1; }
done

# A script with a save folder keeps the folder's analytics event log, as play does.
printf 'click play\nwait 5s\n' >"$dir/play.txt"
"$bin" script "$dir/play.txt" --save-dir "$dir/scripted" >/dev/null 2>&1 || { echo "FAILED: script --save-dir"; fail=1; }
[ -s "$dir/scripted/analytics.jsonl" ] || { echo "FAILED: script --save-dir wrote no analytics.jsonl"; ls "$dir/scripted"; fail=1; }

# Headless play ends cleanly on SIGTERM; the next start backs the save up.
for start in 1 2; do
  play_then_stop "$dir/play"
  [ $code -eq 0 ] || { echo "FAILED: play ended with $code"; cat "$dir/out"; fail=1; }
done
[ -f "$dir/play/prefs.db" ] || { echo "FAILED: play made no save"; fail=1; }
# Only our own lines reach the terminal: no display means no video driver probed at all.
! grep -q "XDG_RUNTIME_DIR\|ALSA lib" "$dir/out" || { echo "FAILED: lines of the libraries below"; cat "$dir/out"; fail=1; }
[ "$(ls "$dir/play/backups" | wc -l)" -eq 1 ] || { echo "FAILED: the second start made no backup"; fail=1; }

# A save that cannot be read does not stop the game: it is moved aside, not backed up.
mkdir -p "$dir/bad"
echo "no database at all, but long enough to be looked at by the store......................" >"$dir/bad/prefs.db"
play_then_stop "$dir/bad"
[ $code -eq 0 ] || { echo "FAILED: play on an unreadable save ended with $code"; cat "$dir/out"; fail=1; }
ls "$dir/bad" | grep -q '^prefs.db.unreadable-' || { echo "FAILED: the unreadable save was not moved aside"; ls "$dir/bad"; fail=1; }
grep -q "No backup at this start: cannot read" "$dir/out" || { echo "FAILED: no warning"; cat "$dir/out"; fail=1; }

# Two games on one save folder: the second says which process holds it and exits 1; import and
# restore refuse while the first runs; a killed game leaves no lock behind.
# start_game DIR: starts a headless game on DIR in the background ($game) and waits until it holds the folder.
start_game() {
  "$bin" play --save-dir "$1" </dev/null >/dev/null 2>&1 &
  game=$!
  for i in $(seq 100); do
    [ "$(cat "$1/lock" 2>/dev/null)" = "$game" ] && [ -f "$1/prefs.db" ] && break
    sleep 0.1
  done
}
start_game "$dir/two"
held="^pelmora: the save folder $dir/two is in use by pelmora (process $game);"
expect 1 "$held this game does not start while it runs$" "$bin" play --save-dir "$dir/two"
echo 'wait 1f' >"$dir/ok.txt"
expect 1 "$held this game does not start while it runs$" "$bin" script "$dir/ok.txt" --save-dir "$dir/two"
expect 1 "$held nothing is imported while it runs$" "$bin" save import "$dir/p.json" --save-dir "$dir/two"
"$bin" save backups --save-dir "$dir/two" >/dev/null || { echo "FAILED: backups while a game runs"; fail=1; }
"$bin" save export "$dir/two.json" --save-dir "$dir/two" >/dev/null || { echo "FAILED: export while a game runs"; fail=1; }
kill -KILL $game
wait $game 2>/dev/null
start_game "$dir/two"
expect 1 "^pelmora: the save folder $dir/two is in use by pelmora (process $game); no backup is restored while it runs$" \
  "$bin" save restore 1 --save-dir "$dir/two"
kill -TERM $game
wait $game
[ $? -eq 0 ] || { echo "FAILED: play after a killed game did not end cleanly"; fail=1; }

# Saves that fail during play (here a file-size limit put on the running game, as a full disk
# would): the game plays on, says once that progress is not being saved, and its quit says what
# is lost and exits 1.
# (Standard error goes through a pipe: the limit would stop writes to a file as well.)
mkfifo "$dir/errors"
cat "$dir/errors" >"$dir/err" &
reader=$!
"$bin" play --save-dir "$dir/full" </dev/null >/dev/null 2>"$dir/errors" &
game=$!
# The event log starts with the session, after the store is open.
for i in $(seq 200); do [ -s "$dir/full/analytics.jsonl" ] && break; sleep 0.1; done
prlimit --pid $game --fsize=0:unlimited
sleep 3
kill -TERM $game
wait $game
code=$?
wait $reader
[ $code -eq 1 ] || { echo "FAILED: a quit with unsaved progress ended with $code"; cat "$dir/err"; fail=1; }
[ "$(grep -c 'Progress is not being saved:' "$dir/err")" -eq 1 ] || { echo "FAILED: not one notice"; cat "$dir/err"; fail=1; }
grep -q '^pelmora: progress is not being saved: [0-9]* changed values\{0,1\} could not be written (.*) and' "$dir/err" ||
  { echo "FAILED: the quit does not say what is lost"; cat "$dir/err"; fail=1; }

[ $fail -eq 0 ] && echo "cli: all passed"
exit $fail
