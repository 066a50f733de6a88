# The set-up that the race (scripts/race.sh) and the steady-chat measurement
# (scripts/steady.sh) share, sourced by both from the repository's root: the
# packages, the virtual display, Quillmere's Wine prefix and the two clients'
# configurations, started the same way in both.
#
# Before sourcing: root (the repository), work (the bench's folder under
# build/), program (the folder of Quillmere.exe), display (":N"), kind (the
# Wine prefix's name, also the virtual desktop's) and retries (how often a
# round the client did not take is run again). Sourcing sets sudo_cmd,
# pids (what the bench stops on exit) and hexchat_pid, and provides the
# functions below; bench_start then sets xvfb_pid, WINEPREFIX, app_data and data.

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# What runs beside the clients (the display, busy loops) goes with the bench.
pids=()
hexchat_pid=
bench_cleanup() {
  [ -z "$hexchat_pid" ] || kill "$hexchat_pid" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  WINEPREFIX="$work/wineprefix" wineserver -k 2>/dev/null || true
}
trap bench_cleanup EXIT

# What a bench needs beyond the project's own set-up, and the program built
# when it is missing; HexChat runs as the ordinary user qmrace (made if missing).
bench_prepare() {  # extra-packages...
  local need=() p
  for p in hexchat xvfb x11-utils python3 procps "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
  done
  if [ ${#need[@]} -gt 0 ]; then
    echo "bench: installing ${need[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}" >/dev/null
  fi
  if [ ! -f "$program/Quillmere.exe" ]; then
    bash scripts/setup.sh
    bash scripts/build.sh program
  fi
  id qmrace >/dev/null 2>&1 || "${sudo_cmd[@]}" useradd --create-home --shell /bin/sh qmrace
  mkdir -p "$work"
}

# The display, shared by both clients; no window manager, so each client's
# window is placed and sized by the client itself. Then Quillmere's prefix,
# with Wine's X11 driver.
bench_start() {
  export DISPLAY=$display
  Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  sleep 2
  export QM_WINE_KIND=$kind QM_WINEPREFIX="$work/wineprefix"
  source scripts/wine-env.sh
  qm_display_resources
  # The USB and HID bus drivers poll from a thread of their own and keep the
  # Wine server busy: no part of what a client costs.
  export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winebus.sys,wineusb.sys=d"
  qm_wine_prefix
  wineserver -p >/dev/null 2>&1 </dev/null || true
  local app_data_win
  app_data_win=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
  app_data=$(winepath -u "$app_data_win" 2>/dev/null)
  data="$app_data/Ombrix Software/Quillmere"
}

# An identity, a server and an auto-join entry for #race in Quillmere's data
# folder, and its options in the registry: every run starts from the same
# ones (the key goes, then comes back).
prepare_quillmere() {  # nick port panes(0|1) logging(0|1)
  rm -rf "$app_data/Ombrix Software"
  mkdir -p "$data"
  printf '<identities><identity><nick value="%s" /></identity><default value="%s" /></identities>' "$1" "$1" \
    >"$data/identities.xml"
  printf '{Bench}{Loopback}{127.0.0.1:%s}\r\n' "$2" >"$data/servers.dat"
  printf '<auto_join_list><entry><server_group value="Bench" /><server_name value="*" /><nick_name value="%s" /><channel value="#race" /></entry></auto_join_list>' \
    "$1" >"$data/auto_join_list.xml"
  cat >"$work/options.reg" <<EOF
REGEDIT4

[-HKEY_CURRENT_USER\\Software\\Ombrix Software]

[HKEY_CURRENT_USER\\Software\\Ombrix Software\\Quillmere\\Settings]
"Language"="English (U.K.)"
"AutoJoinStartupConnect"=dword:00000001
"DisplayTabs"=dword:00000001
"DisplayMonitor"=dword:0000000$3
"DisplayExplorer"=dword:0000000$3
"FormatBufferSize"=dword:000003e8
"Logging"=dword:0000000$4
EOF
  wine regedit /S "$(winepath -w "$work/options.reg")" >/dev/null 2>&1
}

# In a virtual desktop of the display's size: without a window manager a
# maximised window would keep its first size on the display.
start_quillmere() {
  (cd "$program" && wine explorer /desktop="$kind",1600x1000 start /max /unix "$program/Quillmere.exe" >/dev/null 2>&1 &)
}

# HexChat at its fastest: no lag or throttle meter, no replay, no tray icon,
# and an input line whose cursor holds still, as a settled screen needs.
prepare_hexchat() {  # folder nick
  rm -rf "$1"
  mkdir -p "$1"
  cat >"$1/hexchat.conf" <<EOF
version = 2.16.1
irc_nick1 = $2
irc_nick2 = $2_
irc_nick3 = $2__
irc_user_name = $2
irc_real_name = $2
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
  printf 'gtk-cursor-blink = 0\n' >"$1/gtkrc"
  chown -R qmrace: "$1"
}

# Sets hexchat_pid.
start_hexchat() {  # folder port
  setpriv --reuid=qmrace --regid=qmrace --init-groups \
    env -i DISPLAY="$display" HOME=/home/qmrace USER=qmrace PATH=/usr/bin:/bin NO_AT_BRIDGE=1 \
    GTK2_RC_FILES="/etc/gtk-2.0/gtkrc:$1/gtkrc" \
    hexchat --no-plugins --cfgdir="$1" "irc://127.0.0.1:$2/#race" >"$work/hexchat.log" 2>&1 &
  hexchat_pid=$!
}

stop_hexchat() {
  kill "$hexchat_pid" 2>/dev/null || true
  wait "$hexchat_pid" 2>/dev/null || true
  hexchat_pid=
}

stop_quillmere() {
  wineserver -k >/dev/null 2>&1 || true
}

# N busy loops beside the measurement, for a loaded machine.
add_load() {  # N
  local i
  for i in $(seq 1 "$1"); do
    (while :; do :; done) &
    pids+=($!)
  done
}

# The processes of this bench's Wine prefix whose command line matches, oldest first.
prefix_processes() {  # pattern
  local p
  for p in $(pgrep -f "$1" || true); do
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$p"
  done
  # A last process of another prefix is no failure (the benches run under set -e).
  return 0
}

# The round the server has just played: its JSON line when the client took
# it, else nothing, with the reason in $work/round.failure.
judge_round() {
  python3 bench/race/round_outcome.py "$work/round.json" "$work/server.log" "$work/round.failure"
}

# Runs one client's round (the command given, which prints the round's figures
# when the client took it and nothing when not) until it is taken, at most
# 1 + $retries times, saying each time one was not. Sets round_result to the
# taken round's figures, empty when every try failed: such a round gives no
# figure.
run_round() {  # label command...
  local label=$1 attempt
  shift
  round_result=
  for attempt in $(seq 0 "$retries"); do
    round_result=$("$@")
    round_result=${round_result##*$'\n'}
    [ -z "$round_result" ] || return 0
    echo "$kind: $label: the client did not take the round ($(cat "$work/round.failure" 2>/dev/null)):" \
         "$([ "$attempt" -lt "$retries" ] && echo "running it again" || echo "FAILED after $retries retries")" \
         "(load $(cut -d' ' -f1-3 /proc/loadavg))"
  done
  return 0
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# Waits until the server's log has the word, for at most a minute (two with a second argument of 2).
wait_for_server() {  # word [minutes]
  local waited=0 limit=$((600 * ${2:-1}))
  until grep -q "$1" "$work/server.log" 2>/dev/null || [ $waited -ge $limit ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
}
