#!/usr/bin/env bash
# Builds everything and runs every test: the native sanitizer suite, then the
# Windows suite under Wine. Exits non-zero on any failure.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup.sh || exit 1
QM_WERROR=ON bash scripts/build.sh native win || exit 1

status=0
jobs=$(nproc)

echo "== native tests (sanitizers)"
ctest --test-dir build/native -j"$jobs" --output-on-failure || status=1

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzzing"
  bash scripts/fuzz.sh || status=1
fi

echo "== Windows tests (Wine)"
source scripts/wine-env.sh
qm_wine_prefix
qm_wineserver_start
trap qm_wineserver_stop EXIT
# A test executable that fails is run once more before the run fails: a few
# tests talk to a real server over real sockets under Wine within fixed time
# limits and have missed them on a loaded machine. Its first failure stays in
# the output above.
ctest --test-dir build/win -j"$jobs" --output-on-failure --repeat until-pass:2 || status=1

exit $status
