#!/usr/bin/env bash
# Runs one Windows executable under the project's Wine prefix; ctest uses it as
# the emulator for every test, so a test's exit code is the program's.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
qm_wine_prefix
# Run alone (not from scripts/test.sh): keep a server for a minute so the next
# run is fast, and so Wine's services never hold the caller's pipes.
[ -n "${QM_WINESERVER_UP:-}" ] || qm_wineserver_start 60
# A test may name the locale Wine takes the ANSI code page from (the shell
# itself does not know it, so it is set for Wine alone).
locale=()
if [ -n "${QM_WINE_LOCALE:-}" ]; then
  qm_wine_locale "$QM_WINE_LOCALE"
  locale=(env LC_ALL="$QM_WINE_LOCALE")
fi
# A crash loses what a test printed to its buffered output: the exit code is
# then all that says how it ended (Wine passes on its low byte, so 5 is an
# access violation, 9 a failed security check, 3 an abort).
status=0
"${locale[@]}" wine "$@" || status=$?
[ "$status" -eq 0 ] || echo "wine-run: $(basename "$1") ended with exit code $status" >&2
exit "$status"
