#!/usr/bin/env bash
# Screen smoke test: the frame in a real SDL window under Xvfb. Real key presses and clicks go in
# through xdotool; the stand-in root writes down what reached it; a screenshot of the window must
# show the root's four colour bands and the soft-key bar below them.
# Usage: screen_smoke.sh <build folder>   (the folder holding tests/platform/app/app_screen_smoke)
set -euo pipefail

build=${1:?usage: screen_smoke.sh <build folder>}
program=$build/tests/platform/app/app_screen_smoke
[ -x "$program" ] || { echo "screen smoke: $program is missing" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "screen smoke: $*" >&2
  [ -f "$work/record" ] && { echo "--- what the root got:" >&2; cat "$work/record" >&2; }
  exit 1
}

# A display number nobody uses.
display=
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
done
[ -n "$display" ] || fail "no free X display"
Xvfb "$display" -screen 0 800x700x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# Private runtime and settings folders, so the single-instance lock and settings are the test's.
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
export SDL_VIDEODRIVER=x11 TOLVANE_SCREEN=240x320 TOLVANE_SCALE=2
scale=2

"$program" "$work/record" >"$work/app.log" 2>&1 &
app_pid=$!

window=$(timeout 15 xdotool search --sync --onlyvisible --name "The Pellagrin" | head -n 1) || fail "no window appeared"
xdotool windowmove --sync "$window" 0 0 || true
xdotool windowfocus --sync "$window" || true
xdotool mousemove --sync 100 100

# Waits until the record file has (at least the given count of) lines matching the pattern.
wait_for() {
  local count=${2:-1}
  for _ in $(seq 100); do
    [ "$(grep -c -- "$1" "$work/record" 2>/dev/null || true)" -ge "$count" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended early"
    sleep 0.1
  done
  fail "nothing like \"$1\" reached the root"
}

xdotool key u
wait_for "^key 85$"
xdotool key Down
wait_for "^key 40$"
# The left soft key (F1) of the bar the screen chose: "Back".
xdotool key F1
wait_for "^command 2002$"
# A click in the client area reaches the root as the stylus, in phone pixels.
xdotool mousemove --sync $((60 * scale)) $((80 * scale)) click 1
xdotool key Right
wait_for "^pointer up 60,80$"
grep -q "^pointer down 60,80$" "$work/record" || fail "the click's press did not arrive"
# The right soft key opens the Menu pop-up; Down and Enter pick its second entry, "Back".
xdotool key F2 Down Return
wait_for "^command 2002$" 2

# The screenshot: four bands across the client area, the soft-key bar below. A key the root
# records after the pop-up closed shows the frame has been drawn again without it.
xdotool key Left
wait_for "^key 37$"
import -window "$window" "$work/shot.png" || fail "no screenshot"
pixel() { convert "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:; }
# Each channel as 1 (full), 0 (none) or ? (between): the texture may widen 5 and 6 bits either way.
levels() {
  local IFS=, out= value
  for value in $1; do
    if [ "$value" -ge 200 ]; then out+=1; elif [ "$value" -le 50 ]; then out+=0; else out+=?; fi
  done
  echo "$out"
}
check_band() {
  local x=$1 expected=$2 got
  got=$(pixel $((x * scale)) $((100 * scale)))
  [ "$(levels "$got")" = "$expected" ] || fail "band at x=$x is $got, expected levels $expected"
}
check_band 30 100
check_band 90 010
check_band 150 001
check_band 210 111
colours=$(convert "$work/shot.png" -crop "$((240 * scale))x$((20 * scale))+0+$((300 * scale))" +repage -unique-colors txt:- | tail -n +2 | wc -l)
[ "$colours" -ge 3 ] || fail "the soft-key bar shows $colours colours: no labels drawn"
bar=$(pixel $((120 * scale)) $((318 * scale)))
case "$(levels "$bar")" in 100|010|001|111|000) fail "no soft-key bar below the client area ($bar)";; esac

xdotool key q
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then fail "the program did not end on Q"; fi
wait "$app_pid" || fail "the program failed: $(cat "$work/app.log")"
app_pid=
[ -n "${TOLVANE_SMOKE_SHOT:-}" ] && cp "$work/shot.png" "$TOLVANE_SMOKE_SHOT"
echo "screen smoke passed"
