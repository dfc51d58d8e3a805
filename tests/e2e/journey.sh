#!/usr/bin/env bash
# The main road in a real window: the real reader under Xvfb against the stand-in content server
# with a fresh profile, driven by xdotool as a person would. Account set-up with a typed address,
# the first refresh, opening a headline, next article, saving it, sending it by e-mail to a typed
# address and to "Myself", a settings change, quitting through the menu, and a second start that
# finds the setting kept, no second account and the saved article still saved. Each step checks
# what the stand-in recorded (the account, the outbox, the requests) or the reader's own settings
# file and database.
# Usage: journey.sh <build folder>   (the folder holding ui/screens/tolvane)
set -euo pipefail

build=${1:?usage: journey.sh <build folder>}
top=$(cd "$(dirname "$0")/../.." && pwd)
program=$build/ui/screens/tolvane
[ -x "$program" ] || { echo "journey: $program is missing" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
server_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

step_name="start"
fail() {
  echo "journey: at \"$step_name\": $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    import -window root "$build/journey-failure.png" 2>/dev/null \
      && echo "journey: the screen is in $build/journey-failure.png" >&2
  fi
  [ -f "$work/app.log" ] && { echo "--- the reader's output:" >&2; tail -n 20 "$work/app.log" >&2; }
  exit 1
}
step() { step_name=$*; echo "journey: $*"; }

# A display number nobody uses.
display=
for n in $(seq 121 160); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
done
[ -n "$display" ] || fail "no free X display"
Xvfb "$display" -screen 0 800x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# The stand-in, keeping its accounts in a file so the second start finds the same account.
python3 "$top/tools/content-server/server.py" --data "$top/tools/sample-data" --port 0 --quiet \
  --state "$work/server-state.json" >"$work/server.log" 2>&1 &
server_pid=$!
port=
for _ in $(seq 100); do
  port=$(head -n 1 "$work/server.log" 2>/dev/null | grep -x '[0-9][0-9]*' || true)
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || fail "the stand-in server did not start: $(cat "$work/server.log")"
  sleep 0.1
done
[ -n "$port" ] || fail "the stand-in server printed no port"
server=http://127.0.0.1:$port

# A fresh profile: the reader meets a new user.
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
export SDL_VIDEODRIVER=x11 TOLVANE_SCREEN=240x320 TOLVANE_SCALE=2 TOLVANE_SERVER_URL=$server
unset EMAIL
scale=2

# What the stand-in recorded, as JSON, for the Python checks below.
control() { curl -sf "$server/_control/$1" || fail "the stand-in's /_control/$1 did not answer"; }

# Waits (up to the seconds given) until the Python expression over the record's JSON `d` is true.
wait_for() {
  local what=$1 expression=$2 seconds=${3:-15}
  local tries=$((seconds * 5))
  for _ in $(seq "$tries"); do
    if control "$what" | python3 -c "import json, sys
d = json.load(sys.stdin)
sys.exit(0 if ($expression) else 1)" 2>/dev/null; then
      return 0
    fi
    [ -z "$app_pid" ] || kill -0 "$app_pid" 2>/dev/null || fail "the reader ended early"
    sleep 0.2
  done
  return 1
}

start_reader() {
  "$program" >>"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(timeout 15 xdotool search --sync --onlyvisible --name "The Pellagrin" | head -n 1) \
    || fail "no window appeared"
  xdotool windowmove --sync "$window" 0 0 || true
  xdotool windowfocus --sync "$window" || true
  # The splash stays two seconds.
  sleep 2.5
}

# A click at a point of the phone's screen.
tap() { xdotool mousemove --sync $(($1 * scale)) $(($2 * scale)) click 1; }
keys() { for k in "$@"; do xdotool key "$k"; sleep 0.15; done; }
# With JOURNEY_SHOTS set, a screenshot at each named point (for working on the journey).
shot() { [ -z "${JOURNEY_SHOTS:-}" ] || import -window root -crop 480x640+0+0 "$build/journey-$1.png"; }
type_text() { xdotool type --delay 30 "$1"; sleep 0.2; }

# The mail the stand-in sent, as "address|title" lines, oldest first.
mails() {
  control outbox | python3 -c "import json, sys
for m in json.load(sys.stdin)['sent']:
    if m['kind'] == 'mail':
        print(m['fields'].get('address', '') + '|' + m['fields'].get('title', ''))"
}
# Waits until the stand-in has sent the given number of mails; prints the last one.
wait_mail() {
  local count=$1
  for _ in $(seq 50); do
    if [ "$(mails | wc -l)" -ge "$count" ]; then mails | sed -n "${count}p"; return 0; fi
    kill -0 "$app_pid" 2>/dev/null || fail "the reader ended early"
    sleep 0.2
  done
  fail "the stand-in sent no mail $count (outbox: $(mails | tr '\n' ';'))"
}
setting() { sed -n "s/^\"$1\"=//p" "$XDG_CONFIG_HOME/tolvane/registry" 2>/dev/null | head -n 1; }

# The first headline of the sample catalogue's first tab.
first_title="Night ferry returns to the winter timetable"

step "account set-up with a typed address"
start_reader
type_text "Friend@Example.org"
keys F2
wait_for accounts "any(a['email'] == 'Friend@Example.org' for a in d['accounts'])" \
  || fail "no account has the address as typed: $(control accounts | tr -d '\n ')"

step "the first refresh"
wait_for requests "any(x['path'] == '/tolvfeed/rss' and any(f[0] == 'maxitems' for f in x['form'] if isinstance(f, list)) for x in d['requests'])" 20 \
  || fail "the reader asked for no headlines"
sleep 2

step "a tap on the first headline opens its article"
# Down brings the first headline row to the top of the list; the tap lands on its title.
keys Down Down Down
tap 130 70
sleep 1
# The article page's "Send" menu, "Myself": the mail names the article that is open.
keys d
sleep 0.5
keys Return
first=$(wait_mail 1)
[ "${first#*|}" = "$first_title" ] || fail "the tap opened \"${first#*|}\", not \"$first_title\""
# The reader names the account's own address ".me"; the stand-in accepted it (it sent the mail).
[ "${first%%|*}" = ".me" ] || fail "\"Myself\" went to \"${first%%|*}\", not the account's own address"
sleep 1.5; keys Return  # the "has been sent" box (shown once the reply is read)

step "next article, saved, sent by e-mail to a typed address"
keys n
sleep 1
keys l
sleep 0.5
keys d
sleep 0.5
keys Down Down Return
sleep 0.5
type_text "Pal.Two@Mail.Example"
keys F1
second=$(wait_mail 2)
[ "${second%%|*}" = "Pal.Two@Mail.Example" ] || fail "the mail went to \"${second%%|*}\", not the address as typed"
[ "${second#*|}" != "${first#*|}" ] || fail "next did not move on from \"${first#*|}\""
sleep 1.5; keys Return  # the "has been sent" box (shown once the reply is read)

step "a settings change: no question before closing"
[ "$(setting 160)" = "dword:1" ] || fail "the close question is not on at first (\"160\"=$(setting 160))"
shot article-after-send
keys Escape  # Back to the headlines, also after the e-mail form took Back for its fields
sleep 0.5
shot after-escape
# Up from the first headline focuses the tab bar, whose menu ends: Settings, Help, Tell a friend,
# Your feedback, Close. Up from the menu's first entry goes round to its last.
keys Up Up Up Up Up Up Up Up
shot before-menu
keys F2 Up Up Up Up Up
shot menu
keys Return  # "Settings"
sleep 0.5
shot settings
keys Down Return  # "Display"
sleep 0.5
shot display
keys Down Down Down Down space  # the fifth field: "Ask confirmation question when closing application"
shot display-changed
keys F1
for _ in $(seq 25); do [ "$(setting 160)" = "dword:0" ] && break; sleep 0.2; done
[ "$(setting 160)" = "dword:0" ] || fail "the close question is still on (\"160\"=$(setting 160))"
keys F2  # the settings menu's "Back"

step "quitting through the menu"
keys F2 Up Return  # "Close", the last entry
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$app_pid" 2>/dev/null; then fail "the reader did not end after Close"; fi
wait "$app_pid" || fail "the reader ended with a failure"
app_pid=

step "a second start finds the account, the setting and the saved article"
start_reader
[ "$(setting 160)" = "dword:0" ] || fail "the setting was not kept (\"160\"=$(setting 160))"
wait_for requests "sum(1 for x in d['requests'] if x['path'] == '/tolvfeed/newUser') == 1" 2 \
  || fail "the second start set up a new account"
sleep 2
keys F2 Up Return  # "Close": no question now
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$app_pid" 2>/dev/null; then fail "the reader asked before closing although the setting is off"; fi
app_pid=
# The reader's own store still holds the article saved before the restart.
saved=$(python3 -c "import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(';'.join(row[0] for row in db.execute('select col17 from articles where col7 <> 0')))" \
  "$XDG_DATA_HOME/The Pellagrin/Cache/PLGN.db") || fail "the reader's database could not be read"
[ "$saved" = "${second#*|}" ] || fail "the saved articles are \"$saved\", not \"${second#*|}\""

echo "journey: passed"
