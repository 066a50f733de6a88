#!/usr/bin/env bash
# Checks that includes follow the folders' layers, builds everything and runs
# every test: the native sanitizer suite, the fuzz targets, then the Windows suite
# under Wine. Exits non-zero on any failure; a failing test is not run again.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup.sh || exit 1
bash scripts/check-layers.sh || exit 1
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
ctest --test-dir build/win -j"$jobs" --output-on-failure || status=1

exit $status
