#!/usr/bin/env bash
# Builds Quillmere and starts it under Wine on the current display.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup.sh
bash scripts/build.sh win

export QM_WINE_KIND=run
source scripts/wine-env.sh
qm_wine_prefix
cd build/win/app
exec wine Quillmere.exe "$@"
