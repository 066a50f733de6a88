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
# A client's round that did not take the flood (no connection or join, the
# connection closed, no answer to the PING after the flood) is run again, up
# to --retries times; one that still fails is marked FAILED and left out of
# the medians, and the table says how many rounds each median holds.
#
# Usage: scripts/race.sh [--lines N] [--rounds N] [--conditions "off on mouse"]
#                        [--program DIR] [--display :N] [--load N] [--keep]
#                        [--smaps DIR] [--retries N]
#   --program  the folder of the Quillmere.exe to race (default build/win/app,
#              built first when missing)
#   --load     N busy loops beside the race, for a loaded machine
#   --smaps    keeps each client's memory map at the end of its flood in DIR
#              (what its memory is made of)
#   --retries  how often a round that did not take the flood is run again
#              (default 2)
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
retries=2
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
    --retries) retries=$2; shift 2 ;;
    *) echo "race: unknown argument $1" >&2; exit 2 ;;
  esac
done

kind=race
work="$root/build/race"
source scripts/bench-clients.sh
bench_prepare xdotool gcc libx11-dev libxext-dev
# One folder a display: races on other displays of the machine keep theirs.
hexchat_folder=/home/qmrace/race-config-${display#:}
gcc -O2 -o "$work/screen_watch" bench/race/screen_watch.c -lX11 -lXext
x86_64-w64-mingw32-gcc -O2 -mwindows -o "$work/empty_window.exe" bench/race/empty_window.c

bench_start

peak_kib() {  # pid
  awk '/^VmHWM:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0
}

# The newest process of this race's Wine prefix whose command line begins with
# the program (the desktop and start.exe name it further on).
prefix_process() {  # pattern
  prefix_processes "$1" | tail -1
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
# times in seconds from the first flood byte (0 for a figure that did not come),
# when the client took the flood, else nothing (run_round says why).
run_one() {  # client condition
  local client=$1 condition=$2 port result pid=
  port=$(free_port)
  python3 bench/race/flood_server.py "$port" "$lines" "$work/screen_watch" >"$work/round.json" 2>"$work/server.log" &
  local server=$!
  # Making the flood takes a while on a loaded machine: the client connects once it listens.
  wait_for_server listening
  if [ "$client" = quillmere ]; then
    prepare_quillmere racer "$port" 0 "$([ "$condition" = off ] && echo 0 || echo 1)"
    start_quillmere
  else
    prepare_hexchat "$hexchat_folder" racer
    start_hexchat "$hexchat_folder" "$port"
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
  if [ "$client" = quillmere ]; then stop_quillmere; else stop_hexchat; fi
  sleep 1
  local taken
  taken=$(judge_round)
  [ -n "$taken" ] || return 0
  python3 - "$taken" "$peak" <<'EOF'
import json, sys
r = json.loads(sys.argv[1])
since = lambda end: end - r["start"] if end else 0
print("%.3f %.3f %.3f %s" % (since(r["screen"]), since(r["settled"]), since(r["pong"]), sys.argv[2]))
EOF
}

add_load "$load"

median() { tr ' ' '\n' | { grep -v '^$' || true; } | sort -n | awk '{ a[NR] = $1 } END { print (NR ? a[int((NR + 1) / 2)] : 0) }'; }

rate() { awk -v t="$1" -v n="$((lines + 1))" 'BEGIN { if (t > 0) printf "%.0f", n / t; else print 0 }'; }
declare -A screen settled pong peak counted
for condition in $conditions; do
  for round in $(seq 1 "$rounds"); do
    # Every other round HexChat goes first, so neither client always runs first.
    clients="quillmere hexchat"
    [ $((round % 2)) -eq 1 ] || clients="hexchat quillmere"
    for client in $clients; do
      run_round "$condition round $round $client" run_one "$client" "$condition"
      # A round that never took the flood has no times to give: it stays out of the medians.
      [ -n "$round_result" ] || continue
      read -r s t p m <<<"$round_result"
      echo "race: $condition round $round $client: last line $s s ($(rate "$s") lines/s)," \
           "settled $t s ($(rate "$t") lines/s), PONG $p s ($(rate "$p") lines/s), peak $((m / 1024)) MiB" \
           "(load $(cut -d' ' -f1-3 /proc/loadavg))"
      screen[$condition,$client]+=" $s"
      settled[$condition,$client]+=" $t"
      pong[$condition,$client]+=" $p"
      peak[$condition,$client]+=" $m"
      counted[$condition,$client]=$((${counted[$condition,$client]:-0} + 1))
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

# A time that never came (0) in a round that took the flood counts as the
# slowest; no round at all gives none ("-").
median_time() { tr ' ' '\n' | { grep -v '^$' || true; } | awk '{ print ($1 > 0 ? $1 : 1e9) }' | sort -g |
  awk '{ a[NR] = $1 } END { print (NR ? a[int((NR + 1) / 2)] : 1e9) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0 && b > 0 && a < 1e9 && b < 1e9) printf "%.2f", a / b; else print "-" }'; }
shown() { awk -v t="$1" 'BEGIN { if (t >= 1e9) print "-"; else printf "%.3f", t }'; }
mib() { awk -v k="$1" 'BEGIN { if (k > 0) printf "%.1f", k / 1024; else print "-" }'; }
echo
echo "Race: $lines lines of about 141 bytes into one channel, 1600x1000 display, 1,000 lines kept; medians of the rounds"
echo "that took the flood (Q n, H n: how many of $rounds; a round that did not take it was run up to $retries times again)"
echo "Seconds from the first flood byte; ratio = HexChat's time over Quillmere's (above 1: Quillmere ahead)"
echo "Machine: $(nproc) processors, load average now $(cut -d' ' -f1-3 /proc/loadavg), $load busy loops added"
printf '%-26s %4s %4s %8s %8s %6s %8s %8s %6s %8s %8s %6s %7s %7s %6s\n' condition "Q n" "H n" "Q last" "H last" \
  ratio "Q settle" "H settle" ratio "Q PONG" "H PONG" ratio "Q MiB" "H MiB" ratio
for condition in $conditions; do
  qs=$(echo "${screen[$condition,quillmere]:-}" | median_time); hs=$(echo "${screen[$condition,hexchat]:-}" | median_time)
  qt=$(echo "${settled[$condition,quillmere]:-}" | median_time); ht=$(echo "${settled[$condition,hexchat]:-}" | median_time)
  qp=$(echo "${pong[$condition,quillmere]:-}" | median_time); hp=$(echo "${pong[$condition,hexchat]:-}" | median_time)
  qm=$(echo "${peak[$condition,quillmere]:-}" | median); hm=$(echo "${peak[$condition,hexchat]:-}" | median)
  case $condition in
    off) name="Quillmere logging off" ;;
    on) name="Quillmere logging on" ;;
    mouse) name="logging on, mouse moving" ;;
    *) name=$condition ;;
  esac
  printf '%-26s %4s %4s %8s %8s %6s %8s %8s %6s %8s %8s %6s %7s %7s %6s\n' "$name" \
    "${counted[$condition,quillmere]:-0}" "${counted[$condition,hexchat]:-0}" \
    "$(shown "$qs")" "$(shown "$hs")" "$(ratio "$hs" "$qs")" \
    "$(shown "$qt")" "$(shown "$ht")" "$(ratio "$ht" "$qt")" \
    "$(shown "$qp")" "$(shown "$hp")" "$(ratio "$hp" "$qp")" \
    "$(mib "$qm")" "$(mib "$hm")" \
    "$(ratio "$qm" "$hm")"
done
printf 'Empty Win32 window in the same Wine prefix: peak %.1f MiB\n' "$(awk -v k="$empty_peak" 'BEGIN { print k / 1024 }')"
[ "$keep" = 1 ] || rm -rf "$hexchat_folder"
