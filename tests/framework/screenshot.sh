#!/usr/bin/env bash
# Runs the screenshot program on a display of its own: an Xvfb server started
# here (on a display number it picks itself) and Wine's X11 driver, in a Wine
# prefix of its own beside the tests' null-driver prefix, on a virtual desktop
# so that Wine draws the frames' captions too. Fails unless the program wrote
# its picture. Xvfb and the prefix's Wine processes are stopped on the way out.
# Usage: screenshot.sh PROGRAM.exe OUTPUT.png
set -euo pipefail
program=$1
output=$2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

work=$(mktemp -d)
xvfb_pid=
wine_started=
cleanup() {
  if [ -n "$wine_started" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "screenshot: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
[ -s "$work/display" ] || { echo "screenshot: Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

export QM_WINE_KIND=x11
unset QM_WINEPREFIX QM_WINESERVER_UP
source "$root/scripts/wine-env.sh"
wine_started=1
qm_wine_prefix
# Started here with its output to a file, so that no Wine process holds the
# test's pipes open; stopped by the clean-up.
qm_wineserver_start

rm -f "$output"
if ! timeout 240 wine explorer /desktop=framework-screenshot,1024x768 "$program" "$(winepath -w "$output")" \
     </dev/null >"$work/wine.log" 2>&1; then
  echo "screenshot: the program failed" >&2
  cat "$work/wine.log" >&2
  exit 1
fi
if [ ! -s "$output" ]; then
  echo "screenshot: no picture was written" >&2
  cat "$work/wine.log" >&2
  exit 1
fi
echo "screenshot: $output"
