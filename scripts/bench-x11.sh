#!/usr/bin/env bash
# Runs a Windows benchmark on a virtual X display (Xvfb) with Wine's X11
# driver, so that its visible windows are really drawn and mapped; the
# project's x11 Wine prefix is stopped again afterwards.
# Usage: scripts/bench-x11.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QM_WINE_KIND=x11
unset QM_WINEPREFIX QM_WINESERVER_UP
source "$root/scripts/wine-env.sh"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp -noreset" \
  bash -c 'source "$1/scripts/wine-env.sh"; qm_display_resources; qm_wine_prefix; qm_wineserver_start; shift; wine "$@"' \
  _ "$root" "$@"
