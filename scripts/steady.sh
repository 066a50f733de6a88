#!/usr/bin/env bash
# What chat costs when it is not a flood: the real Quillmere and HexChat
# (Debian's package, at its fastest: no lag or throttle meter, no replay, no
# tray icon, no blinking cursor), one after the other on one virtual X display
# of 1600x1000, each connected to a server of its own with its channel window
# filling the screen. Per round and client, the processor seconds (user +
# system) of each process on the client's side of the machine:
#   idle     connected, nothing said (the server PINGs every 30 s)
#   steady   6 lines a second into the channel from five senders
# Quillmere runs twice a round, with the connection explorer and monitor
# hidden and shown; its side is the program, the Wine server and Wine's
# desktop process, HexChat's the program; both count the X server's time.
# Prints each round and the medians, with the load average. A client's round
# that it did not take (no connection or join, the connection lost on the way,
# no answer to the PING after the steady phase) is run again, up to --retries
# times; one that still fails is marked FAILED and left out of the medians,
# and the table says how many rounds each median holds.
#
# Usage: scripts/steady.sh [--rounds N] [--idle S] [--steady S] [--rate N]
#                          [--clients "hidden shown hexchat"] [--program DIR]
#                          [--display :N] [--load N] [--retries N]
#   --program  the folder of the Quillmere.exe to measure (default build/win/app)
#   --load     N busy loops beside the measurement, for a loaded machine
#   --retries  how often a round the client did not take is run again (default 2)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

rounds=3
idle=60
steady=60
rate=6
clients="hidden shown hexchat"
program="$root/build/win/app"
display=":26"
load=0
retries=2
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --steady) steady=$2; shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    --clients) clients=$2; shift 2 ;;
    --program) program=$(cd "$2" && pwd); shift 2 ;;
    --display) display=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    --retries) retries=$2; shift 2 ;;
    *) echo "steady: unknown argument $1" >&2; exit 2 ;;
  esac
done

kind=steady
work="$root/build/steady"
source scripts/bench-clients.sh
bench_prepare
hexchat_folder=/home/qmrace/steady-config-${display#:}
bench_start

# One client's round; prints the server's JSON line when the client took it,
# else nothing (run_round says why).
run_one() {  # client
  local client=$1 port
  port=$(free_port)
  rm -f "$work/pids"
  python3 bench/race/steady_server.py "$port" --pids "$work/pids" --idle "$idle" --steady "$steady" \
    --rate "$rate" >"$work/round.json" 2>"$work/server.log" &
  local server=$!
  wait_for_server listening
  if [ "$client" = hexchat ]; then
    prepare_hexchat "$hexchat_folder" steady
    start_hexchat "$hexchat_folder" "$port"
  else
    prepare_quillmere steady "$port" "$([ "$client" = shown ] && echo 1 || echo 0)" 1
    start_quillmere
  fi
  wait_for_server joined 2
  if [ "$client" = hexchat ]; then
    printf 'program %s\nx %s\n' "$hexchat_pid" "$xvfb_pid" >"$work/pids.new"
  else
    local program_pid server_pid desktop_pid others p
    program_pid=$(prefix_processes '^[^ ]*Quillmere\.exe' | tail -1)
    server_pid=$(prefix_processes '^[^ ]*wineserver' | tr '\n' ' ')
    desktop_pid=$(prefix_processes 'explorer(\.exe)? /desktop' | tr '\n' ' ')
    # Wine's own services (the script and its server carry the prefix too).
    others=
    for p in $(prefix_processes '.'); do
      case "$(readlink "/proc/$p/exe" 2>/dev/null)" in */wine*) ;; *) continue ;; esac
      case " $program_pid $server_pid $desktop_pid " in *" $p "*) ;; *) others+=" $p" ;; esac
    done
    printf 'program %s\nwineserver %s\ndesktop %s\nwine_others %s\nx %s\n' \
      "$program_pid" "$server_pid" "$desktop_pid" "$others" "$xvfb_pid" >"$work/pids.new"
  fi
  mv "$work/pids.new" "$work/pids"
  wait "$server" || true
  if [ "$client" = hexchat ]; then stop_hexchat; else stop_quillmere; fi
  sleep 1
  judge_round
}

add_load "$load"

# Each round's figures go to $work/results, one JSON line per client and round.
: >"$work/results"
for round in $(seq 1 "$rounds"); do
  for client in $clients; do
    run_round "round $round $client" run_one "$client"
    loadavg=$(cut -d' ' -f1-3 /proc/loadavg)
    echo "{\"round\": $round, \"client\": \"$client\", \"load\": \"$loadavg\", \"figures\": ${round_result:-null}}" >>"$work/results"
    echo "steady: round $round $client (load $loadavg): ${round_result:-FAILED}"
  done
done

python3 - "$work/results" "$rate" "$steady" "$idle" <<'EOF'
import json, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
rate, steady, idle = sys.argv[2], sys.argv[3], sys.argv[4]
print()
print("Steady chat: %s lines a second for %s s; idle: %s s connected; processor seconds, medians of the rounds" % (rate, steady, idle))
print("the client took (n: how many of them; a round it did not take gives no figure)")
names = {"hidden": "Quillmere, panes hidden", "shown": "Quillmere, panes shown", "hexchat": "HexChat"}
clients = []
for r in rows:
    if r["client"] not in clients:
        clients.append(r["client"])
def med(client, phase, key):
    values = [r["figures"][phase]["cpu"].get(key, 0) for r in rows if r["client"] == client and r["figures"]]
    return statistics.median(values) if values else 0.0
print("%-26s %3s %-7s %9s %11s %8s %9s %11s %9s %12s" % ("client", "n", "phase", "program", "wineserver", "X", "total",
                                                          "% of core", "desktop", "wine other"))
totals = {}
for client in clients:
    taken = sum(1 for r in rows if r["client"] == client and r["figures"])
    if not taken:
        print("%-26s %3d FAILED: no round taken" % (names.get(client, client), 0))
        continue
    for phase, length in (("idle", float(idle)), ("steady", float(steady))):
        program, server, x, desktop, others = (med(client, phase, k) for k in
                                                ("program", "wineserver", "x", "desktop", "wine_others"))
        # The program, the Wine server and the X server; Wine's desktop process
        # and its other services are shown beside.
        total = program + server + x
        totals[client, phase] = total
        print("%-26s %3d %-7s %9.2f %11.2f %8.2f %9.2f %10.1f%% %9.2f %12.2f" % (
            names.get(client, client), taken, phase, program, server, x, total, 100 * total / length, desktop, others))
if ("hexchat", "steady") in totals:
    for client in clients:
        if client != "hexchat" and (client, "steady") in totals and totals["hexchat", "steady"] > 0:
            print("%s against HexChat, steady: %.2fx" % (names.get(client, client),
                                                          totals[client, "steady"] / totals["hexchat", "steady"]))
if ("hidden", "steady") in totals and ("shown", "steady") in totals and totals["hidden", "steady"] > 0:
    print("Panes shown against hidden, steady: %.2fx" % (totals["shown", "steady"] / totals["hidden", "steady"]))
EOF
echo "Machine: $(nproc) processors, load average now $(cut -d' ' -f1-3 /proc/loadavg), $load busy loops added"
