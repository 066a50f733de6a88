#!/usr/bin/env bash
# The race: the real Quillmere and HexChat (Debian's package, a native GTK
# client, at its fastest: no lag or throttle meter, no replay, no tray icon, no
# blinking cursor) take the same flood, one after the other, on one virtual X
# display of 1600x1000, each with its channel window filling the screen and
# 1,000 lines kept. Per round and client, from the first flood byte: the time
# to the last line on the screen, to the settled screen (the last change
# before nothing wider than a caret changed for 2 s; the screen polled every
# 40 ms) and to the client's PONG, each also as lines per second, and the
# client's peak memory (VmHWM). Prints a table of the medians and the ratios
# (HexChat's time over Quillmere's: above 1, Quillmere is ahead), with the
# load average, for each condition:
#   off     Quillmere's logging off
#   on      Quillmere's logging on (its default)
#   mouse   logging on, the mouse moving over the text during the flood
# HexChat never logs. HexChat runs as the ordinary user qmrace (made if
# missing) with a configuration folder of its own; Quillmere in a Wine prefix
# of its own under build/race. The rounds alternate which client goes first,
# so both run under the same conditions. Also measures an empty Win32
# window's peak memory in the same prefix: Wine's own share of every program's.
#
# Usage: scripts/race.sh [--lines N] [--rounds N] [--conditions "off on mouse"]
#                        [--program DIR] [--display :N] [--load N] [--keep]
#                        [--smaps DIR]
#   --program  the folder of the Quillmere.exe to race (default build/win/app,
#              built first when missing)
#   --load     N busy loops beside the race, for a loaded machine
#   --smaps    keeps each client's memory map at the end of its flood in DIR
#              (what its memory is made of)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

lines=100000
rounds=3
conditions="off on mouse"
program="$root/build/win/app"
display=":151"
load=0
keep=0
smaps=
while [ $# -gt 0 ]; do
  case "$1" in
    --lines) lines=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --conditions) conditions=$2; shift 2 ;;
    --program) program=$(cd "$2" && pwd); shift 2 ;;
    --display) display=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --smaps) smaps=$2; mkdir -p "$smaps"; smaps=$(cd "$smaps" && pwd); shift 2 ;;
    *) echo "race: unknown argument $1" >&2; exit 2 ;;
  esac
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# What the race needs beyond the project's own set-up.
need=()
for p in hexchat xdotool xvfb gcc libx11-dev libxext-dev python3 procps; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "race: installing ${need[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}" >/dev/null
fi
if [ ! -f "$program/Quillmere.exe" ]; then
  bash scripts/setup.sh
  bash scripts/build.sh win
fi
id qmrace >/dev/null 2>&1 || "${sudo_cmd[@]}" useradd --create-home --shell /bin/sh qmrace

work="$root/build/race"
mkdir -p "$work"
# One folder a display: races on other displays of the machine keep theirs.
hexchat_folder=/home/qmrace/race-config-${display#:}
gcc -O2 -o "$work/screen_watch" bench/race/screen_watch.c -lX11 -lXext
x86_64-w64-mingw32-gcc -O2 -mwindows -o "$work/empty_window.exe" bench/race/empty_window.c

pids=()
hexchat_pid=
cleanup() {
  [ -z "$hexchat_pid" ] || kill "$hexchat_pid" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  WINEPREFIX="$work/wineprefix" wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

# The display, shared by both clients; no window manager, so each client's
# window is placed and sized by the client itself.
export DISPLAY=$display
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
sleep 2

# Quillmere's prefix: Wine's X11 driver, the program's options in the registry,
# an identity, a server and an auto-join entry in its data folder.
export QM_WINE_KIND=race QM_WINEPREFIX="$work/wineprefix"
source scripts/wine-env.sh
qm_wine_prefix
wineserver -p >/dev/null 2>&1 </dev/null || true
app_data_win=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
app_data=$(winepath -u "$app_data_win" 2>/dev/null)
data="$app_data/Ombrix Software/Quillmere"

prepare_quillmere() {  # logging(0|1) port
  rm -rf "$app_data/Ombrix Software"
  mkdir -p "$data"
  printf '<identities><identity><nick value="racer" /></identity><default value="racer" /></identities>' \
    >"$data/identities.xml"
  printf '{Race}{Loopback}{127.0.0.1:%s}\r\n' "$2" >"$data/servers.dat"
  printf '<auto_join_list><entry><server_group value="Race" /><server_name value="*" /><nick_name value="racer" /><channel value="#race" /></entry></auto_join_list>' \
    >"$data/auto_join_list.xml"
  # Every run starts from the same options: the key goes, then comes back.
  cat >"$work/options.reg" <<EOF
REGEDIT4

[-HKEY_CURRENT_USER\\Software\\Ombrix Software]

[HKEY_CURRENT_USER\\Software\\Ombrix Software\\Quillmere\\Settings]
"Language"="English (U.K.)"
"AutoJoinStartupConnect"=dword:00000001
"DisplayTabs"=dword:00000001
"DisplayMonitor"=dword:00000000
"DisplayExplorer"=dword:00000000
"FormatBufferSize"=dword:000003e8
"Logging"=dword:0000000$1
EOF
  wine regedit /S "$(winepath -w "$work/options.reg")" >/dev/null 2>&1
}

prepare_hexchat() {  # folder
  rm -rf "$1"
  mkdir -p "$1"
  cat >"$1/hexchat.conf" <<EOF
version = 2.16.1
irc_nick1 = racer
irc_nick2 = racer_
irc_nick3 = racer__
irc_user_name = racer
irc_real_name = racer
irc_logging = 0
text_max_lines = 1000
gui_slist_skip = 1
gui_join_dialog = 0
gui_quit_dialog = 0
gui_win_left = 0
gui_win_top = 0
gui_win_width = 1600
gui_win_height = 1000
gui_win_state = 0
tab_new_to_front = 2
gui_lagometer = 0
gui_throttlemeter = 0
text_replay = 0
gui_tray = 0
EOF
  # Its input line's cursor holds still, as a settled screen needs.
  printf 'gtk-cursor-blink = 0\n' >"$1/gtkrc"
  chown -R qmrace: "$1"
}

peak_kib() {  # pid
  awk '/^VmHWM:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0
}

# The newest process of this race's Wine prefix whose command line begins with
# the program (the desktop and start.exe name it further on).
prefix_process() {  # pattern
  local p found=
  for p in $(pgrep -f "$1" || true); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && found=$p
  done
  echo "$found"
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

mouse_pid=
start_mouse() {
  ( while :; do
      xdotool mousemove 500 400; sleep 0.03
      xdotool mousemove 900 600; sleep 0.03
    done ) >/dev/null 2>&1 &
  mouse_pid=$!
}
stop_mouse() {
  [ -n "$mouse_pid" ] && kill "$mouse_pid" 2>/dev/null || true
  mouse_pid=
  xdotool mousemove 1599 999 >/dev/null 2>&1 || true
}

# One client under one flood; prints "screen_s settled_s pong_s peak_kib", the
# times in seconds from the first flood byte (0 for a figure that did not come).
run_one() {  # client condition
  local client=$1 condition=$2 port result pid=
  port=$(free_port)
  python3 bench/race/flood_server.py "$port" "$lines" "$work/screen_watch" >"$work/round.json" 2>"$work/server.log" &
  local server=$! waited=0
  # Making the flood takes a while on a loaded machine: the client connects once it listens.
  until grep -q listening "$work/server.log" 2>/dev/null || [ $waited -ge 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if [ "$client" = quillmere ]; then
    prepare_quillmere "$([ "$condition" = off ] && echo 0 || echo 1)" "$port"
    # In a virtual desktop of the display's size: without a window manager a
    # maximised window would keep its first size on the display.
    (cd "$program" && wine explorer /desktop=race,1600x1000 start /max /unix "$program/Quillmere.exe" >/dev/null 2>&1 &)
  else
    prepare_hexchat "$hexchat_folder"
    setpriv --reuid=qmrace --regid=qmrace --init-groups \
      env -i DISPLAY="$display" HOME=/home/qmrace USER=qmrace PATH=/usr/bin:/bin NO_AT_BRIDGE=1 \
      GTK2_RC_FILES="/etc/gtk-2.0/gtkrc:$hexchat_folder/gtkrc" \
      hexchat --no-plugins --cfgdir="$hexchat_folder" "irc://127.0.0.1:$port/#race" >"$work/hexchat.log" 2>&1 &
    hexchat_pid=$!
  fi
  [ "$condition" = mouse ] && start_mouse
  wait "$server" || true
  stop_mouse
  if [ "$client" = quillmere ]; then
    pid=$(prefix_process '^[^ ]*Quillmere\.exe')
  else
    pid=$hexchat_pid
  fi
  local peak=0
  [ -n "$pid" ] && peak=$(peak_kib "$pid")
  [ -z "$smaps" ] || [ -z "$pid" ] || cp "/proc/$pid/smaps" "$smaps/$client-$condition-$(date +%H%M%S).smaps" 2>/dev/null || true
  if [ "$client" = quillmere ]; then
    wineserver -k >/dev/null 2>&1 || true
  else
    kill "$hexchat_pid" 2>/dev/null || true
    wait "$hexchat_pid" 2>/dev/null || true
    hexchat_pid=
  fi
  sleep 1
  python3 - "$work/round.json" "$peak" <<'EOF'
import json, sys
try:
    r = json.loads(open(sys.argv[1]).read().strip().splitlines()[-1])
except Exception:
    print("0 0 0", sys.argv[2]); sys.exit()
since = lambda end: end - r["start"] if end else 0
print("%.3f %.3f %.3f %s" % (since(r["screen"]), since(r["settled"]), since(r["pong"]), sys.argv[2]))
EOF
}

for _ in $(seq 1 "$load"); do
  (while :; do :; done) &
  pids+=($!)
done

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ a[NR] = $1 } END { print (NR ? a[int((NR + 1) / 2)] : 0) }'; }

rate() { awk -v t="$1" -v n="$((lines + 1))" 'BEGIN { if (t > 0) printf "%.0f", n / t; else print 0 }'; }
declare -A screen settled pong peak
for condition in $conditions; do
  for round in $(seq 1 "$rounds"); do
    # Every other round HexChat goes first, so neither client always runs first.
    clients="quillmere hexchat"
    [ $((round % 2)) -eq 1 ] || clients="hexchat quillmere"
    for client in $clients; do
      read -r s t p m < <(run_one "$client" "$condition")
      echo "race: $condition round $round $client: last line $s s ($(rate "$s") lines/s)," \
           "settled $t s ($(rate "$t") lines/s), PONG $p s ($(rate "$p") lines/s), peak $((m / 1024)) MiB" \
           "(load $(cut -d' ' -f1-3 /proc/loadavg))"
      screen[$condition,$client]+=" $s"
      settled[$condition,$client]+=" $t"
      pong[$condition,$client]+=" $p"
      peak[$condition,$client]+=" $m"
    done
  done
done

# Wine's own share: an empty window program's peak in the same prefix.
wine explorer /desktop=race,1600x1000 "$(winepath -w "$work/empty_window.exe")" >/dev/null 2>&1 &
# A loaded machine takes a while to start it and show its window: its peak
# counts once it has held still for a few seconds.
empty_pid=
empty_peak=0
steady=0
for _ in $(seq 1 120); do
  sleep 1
  [ -n "$empty_pid" ] || empty_pid=$(prefix_process '^[^ ]*empty_window\.exe')
  [ -n "$empty_pid" ] || continue
  now=$(peak_kib "$empty_pid")
  if [ "$now" = "$empty_peak" ]; then steady=$((steady + 1)); else steady=0; empty_peak=$now; fi
  [ "$steady" -lt 4 ] || break
done
[ -z "$smaps" ] || [ -z "$empty_pid" ] || cp "/proc/$empty_pid/smaps" "$smaps/empty-window.smaps" 2>/dev/null || true
wineserver -k >/dev/null 2>&1 || true

# A time that never came (0) counts as the slowest.
median_time() { tr ' ' '\n' | grep -v '^$' | awk '{ print ($1 > 0 ? $1 : 1e9) }' | sort -g |
  awk '{ a[NR] = $1 } END { print (NR ? a[int((NR + 1) / 2)] : 0) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0 && b > 0 && a < 1e9 && b < 1e9) printf "%.2f", a / b; else print "-" }'; }
shown() { awk -v t="$1" 'BEGIN { if (t >= 1e9) print "-"; else printf "%.3f", t }'; }
echo
echo "Race: $lines lines of about 141 bytes into one channel, 1600x1000 display, 1,000 lines kept; medians of $rounds rounds"
echo "Seconds from the first flood byte; ratio = HexChat's time over Quillmere's (above 1: Quillmere ahead)"
echo "Machine: $(nproc) processors, load average now $(cut -d' ' -f1-3 /proc/loadavg), $load busy loops added"
printf '%-26s %8s %8s %6s %8s %8s %6s %8s %8s %6s %7s %7s %6s\n' condition "Q last" "H last" ratio \
  "Q settle" "H settle" ratio "Q PONG" "H PONG" ratio "Q MiB" "H MiB" ratio
for condition in $conditions; do
  qs=$(echo "${screen[$condition,quillmere]}" | median_time); hs=$(echo "${screen[$condition,hexchat]}" | median_time)
  qt=$(echo "${settled[$condition,quillmere]}" | median_time); ht=$(echo "${settled[$condition,hexchat]}" | median_time)
  qp=$(echo "${pong[$condition,quillmere]}" | median_time); hp=$(echo "${pong[$condition,hexchat]}" | median_time)
  qm=$(echo "${peak[$condition,quillmere]}" | median); hm=$(echo "${peak[$condition,hexchat]}" | median)
  case $condition in
    off) name="Quillmere logging off" ;;
    on) name="Quillmere logging on" ;;
    mouse) name="logging on, mouse moving" ;;
    *) name=$condition ;;
  esac
  printf '%-26s %8s %8s %6s %8s %8s %6s %8s %8s %6s %7.1f %7.1f %6s\n' "$name" \
    "$(shown "$qs")" "$(shown "$hs")" "$(ratio "$hs" "$qs")" \
    "$(shown "$qt")" "$(shown "$ht")" "$(ratio "$ht" "$qt")" \
    "$(shown "$qp")" "$(shown "$hp")" "$(ratio "$hp" "$qp")" \
    "$(awk -v k="$qm" 'BEGIN { print k / 1024 }')" "$(awk -v k="$hm" 'BEGIN { print k / 1024 }')" \
    "$(ratio "$qm" "$hm")"
done
printf 'Empty Win32 window in the same Wine prefix: peak %.1f MiB\n' "$(awk -v k="$empty_peak" 'BEGIN { print k / 1024 }')"
[ "$keep" = 1 ] || rm -rf "$hexchat_folder"
