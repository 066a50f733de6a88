#!/usr/bin/env bash
# Builds Quillmere (the program alone: scripts/test.sh builds the tests and
# benchmarks) and starts it under Wine on the current display.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup.sh
# A first build is set up as scripts/test.sh sets it up, so that the tests'
# build reuses the program's objects instead of building them again.
[ -f build/win/build.ninja ] || export QM_WERROR=ON
bash scripts/build.sh program

export QM_WINE_KIND=run
source scripts/wine-env.sh
qm_wine_prefix
cd build/win/app
exec wine Quillmere.exe "$@"
