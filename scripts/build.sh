#!/usr/bin/env bash
# Configures and builds. Usage: scripts/build.sh [win|program|native]...  (default: win)
# win     -> build/win    (mingw-w64, the program, Vellix.dll, the Wine tests and benchmarks)
# program -> build/win    (the program alone, what build/win/app needs to run)
# native  -> build/native (clang with address and undefined-behaviour sanitizers)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

werror=${QM_WERROR:-OFF}
# CI builds once and never debugs: line tables only (QM_LINE_TABLES_ONLY=ON).
line_tables=${QM_LINE_TABLES_ONLY:-OFF}

# An existing build keeps its settings; an explicit QM_WERROR still applies to it.
reconfigure_werror() {
  [ -z "${QM_WERROR:-}" ] || cmake -S . -B "$1" -DQM_WERROR="$QM_WERROR" >/dev/null
}

configure_win() {
  [ -f build/win/build.ninja ] || cmake -S . -B build/win -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_WERROR="$werror" -DQM_LINE_TABLES_ONLY="$line_tables"
  reconfigure_werror build/win
}

build_one() {
  case "$1" in
    win)
      configure_win
      cmake --build build/win
      ;;
    program)
      configure_win
      cmake --build build/win --target program
      ;;
    native)
      [ -f build/native/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B build/native -G Ninja \
        -DQM_NATIVE=ON -DQM_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug -DQM_WERROR="$werror" \
        -DQM_LINE_TABLES_ONLY="$line_tables"
      reconfigure_werror build/native
      cmake --build build/native
      ;;
    *) echo "build.sh: unknown build '$1' (win, program or native)" >&2; exit 2 ;;
  esac
}

[ $# -gt 0 ] || set -- win
for b in "$@"; do build_one "$b"; done
