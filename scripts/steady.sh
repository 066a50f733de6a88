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
# Prints each round and the medians, with the load average.
#
# Usage: scripts/steady.sh [--rounds N] [--idle S] [--steady S] [--rate N]
#                          [--clients "hidden shown hexchat"] [--program DIR]
#                          [--display :N] [--load N]
#   --program  the folder of the Quillmere.exe to measure (default build/win/app)
#   --load     N busy loops beside the measurement, for a loaded machine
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
    *) echo "steady: unknown argument $1" >&2; exit 2 ;;
  esac
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
need=()
for p in hexchat xvfb python3 procps; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "steady: installing ${need[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}" >/dev/null
fi
if [ ! -f "$program/Quillmere.exe" ]; then
  bash scripts/setup.sh
  bash scripts/build.sh win
fi
id qmrace >/dev/null 2>&1 || "${sudo_cmd[@]}" useradd --create-home --shell /bin/sh qmrace

work="$root/build/steady"
mkdir -p "$work"
hexchat_folder=/home/qmrace/steady-config

pids=()
hexchat_pid=
cleanup() {
  [ -z "$hexchat_pid" ] || kill "$hexchat_pid" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  WINEPREFIX="$work/wineprefix" wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

export DISPLAY=$display
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
pids+=("$xvfb_pid")
sleep 2

export QM_WINE_KIND=steady QM_WINEPREFIX="$work/wineprefix"
source scripts/wine-env.sh
# The USB and HID bus drivers poll from a thread of their own and keep the
# Wine server busy: no part of what a client costs.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winebus.sys,wineusb.sys=d"
qm_wine_prefix
wineserver -p >/dev/null 2>&1 </dev/null || true
app_data_win=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
app_data=$(winepath -u "$app_data_win" 2>/dev/null)
data="$app_data/Ombrix Software/Quillmere"

prepare_quillmere() {  # panes(0|1) port
  rm -rf "$app_data/Ombrix Software"
  mkdir -p "$data"
  printf '<identities><identity><nick value="steady" /></identity><default value="steady" /></identities>' \
    >"$data/identities.xml"
  printf '{Steady}{Loopback}{127.0.0.1:%s}\r\n' "$2" >"$data/servers.dat"
  printf '<auto_join_list><entry><server_group value="Steady" /><server_name value="*" /><nick_name value="steady" /><channel value="#race" /></entry></auto_join_list>' \
    >"$data/auto_join_list.xml"
  cat >"$work/options.reg" <<EOF
REGEDIT4

[-HKEY_CURRENT_USER\\Software\\Ombrix Software]

[HKEY_CURRENT_USER\\Software\\Ombrix Software\\Quillmere\\Settings]
"Language"="English (U.K.)"
"AutoJoinStartupConnect"=dword:00000001
"DisplayTabs"=dword:00000001
"DisplayMonitor"=dword:0000000$1
"DisplayExplorer"=dword:0000000$1
"FormatBufferSize"=dword:000003e8
EOF
  wine regedit /S "$(winepath -w "$work/options.reg")" >/dev/null 2>&1
}

prepare_hexchat() {  # folder
  rm -rf "$1"
  mkdir -p "$1"
  cat >"$1/hexchat.conf" <<EOF
version = 2.16.1
irc_nick1 = steady
irc_nick2 = steady_
irc_nick3 = steady__
irc_user_name = steady
irc_real_name = steady
irc_logging = 0
text_max_lines = 1000
text_replay = 0
gui_lagometer = 0
gui_throttlemeter = 0
gui_tray = 0
gui_slist_skip = 1
gui_join_dialog = 0
gui_quit_dialog = 0
gui_win_left = 0
gui_win_top = 0
gui_win_width = 1600
gui_win_height = 1000
gui_win_state = 0
tab_new_to_front = 2
EOF
  echo 'gtk-cursor-blink = 0' >"$1/gtkrc"
  chown -R qmrace: "$1"
}

# The processes of this measurement's Wine prefix whose command line matches.
prefix_processes() {  # pattern
  local p
  for p in $(pgrep -f "$1" || true); do
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$p"
  done
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# One client's round; prints the server's JSON line (empty when it failed).
run_one() {  # client
  local client=$1 port
  port=$(free_port)
  rm -f "$work/pids"
  python3 bench/race/steady_server.py "$port" --pids "$work/pids" --idle "$idle" --steady "$steady" \
    --rate "$rate" >"$work/round.json" 2>"$work/server.log" &
  local server=$! waited=0
  until grep -q listening "$work/server.log" 2>/dev/null || [ $waited -ge 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if [ "$client" = hexchat ]; then
    prepare_hexchat "$hexchat_folder"
    setpriv --reuid=qmrace --regid=qmrace --init-groups \
      env -i DISPLAY="$display" HOME=/home/qmrace USER=qmrace PATH=/usr/bin:/bin NO_AT_BRIDGE=1 \
      GTK2_RC_FILES="$hexchat_folder/gtkrc" \
      hexchat --no-plugins --cfgdir="$hexchat_folder" "irc://127.0.0.1:$port/#race" >"$work/hexchat.log" 2>&1 &
    hexchat_pid=$!
  else
    prepare_quillmere "$([ "$client" = shown ] && echo 1 || echo 0)" "$port"
    (cd "$program" && wine explorer /desktop=steady,1600x1000 start /max /unix "$program/Quillmere.exe" >/dev/null 2>&1 &)
  fi
  waited=0
  until grep -q joined "$work/server.log" 2>/dev/null || [ $waited -ge 1200 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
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
  if [ "$client" = hexchat ]; then
    kill "$hexchat_pid" 2>/dev/null || true
    wait "$hexchat_pid" 2>/dev/null || true
    hexchat_pid=
  else
    wineserver -k >/dev/null 2>&1 || true
  fi
  sleep 1
  tail -1 "$work/round.json" 2>/dev/null || true
}

for _ in $(seq 1 "$load"); do
  (while :; do :; done) &
  pids+=($!)
done

# Each round's figures go to $work/results, one JSON line per client and round.
: >"$work/results"
for round in $(seq 1 "$rounds"); do
  for client in $clients; do
    result=$(run_one "$client")
    loadavg=$(cut -d' ' -f1-3 /proc/loadavg)
    echo "{\"round\": $round, \"client\": \"$client\", \"load\": \"$loadavg\", \"figures\": ${result:-null}}" >>"$work/results"
    echo "steady: round $round $client (load $loadavg): ${result:-failed}"
  done
done

python3 - "$work/results" "$rate" "$steady" "$idle" <<'EOF'
import json, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
rate, steady, idle = sys.argv[2], sys.argv[3], sys.argv[4]
print()
print("Steady chat: %s lines a second for %s s; idle: %s s connected; processor seconds, medians of the rounds" % (rate, steady, idle))
names = {"hidden": "Quillmere, panes hidden", "shown": "Quillmere, panes shown", "hexchat": "HexChat"}
clients = []
for r in rows:
    if r["client"] not in clients:
        clients.append(r["client"])
def med(client, phase, key):
    values = [r["figures"][phase]["cpu"].get(key, 0) for r in rows if r["client"] == client and r["figures"]]
    return statistics.median(values) if values else 0.0
print("%-26s %-7s %9s %11s %8s %9s %11s %9s %12s" % ("client", "phase", "program", "wineserver", "X", "total",
                                                    "% of core", "desktop", "wine other"))
totals = {}
for client in clients:
    for phase, length in (("idle", float(idle)), ("steady", float(steady))):
        program, server, x, desktop, others = (med(client, phase, k) for k in
                                                ("program", "wineserver", "x", "desktop", "wine_others"))
        # The program, the Wine server and the X server; Wine's desktop process
        # and its other services are shown beside.
        total = program + server + x
        totals[client, phase] = total
        print("%-26s %-7s %9.2f %11.2f %8.2f %9.2f %10.1f%% %9.2f %12.2f" % (
            names.get(client, client), phase, program, server, x, total, 100 * total / length, desktop, others))
if ("hexchat", "steady") in totals:
    for client in clients:
        if client != "hexchat" and totals["hexchat", "steady"] > 0:
            print("%s against HexChat, steady: %.2fx" % (names.get(client, client),
                                                          totals[client, "steady"] / totals["hexchat", "steady"]))
if ("hidden", "steady") in totals and ("shown", "steady") in totals and totals["hidden", "steady"] > 0:
    print("Panes shown against hidden, steady: %.2fx" % (totals["shown", "steady"] / totals["hidden", "steady"]))
EOF
echo "Machine: $(nproc) processors, load average now $(cut -d' ' -f1-3 /proc/loadavg), $load busy loops added"
