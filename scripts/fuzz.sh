#!/usr/bin/env bash
# Runs every libFuzzer target of the native build for a bounded time over its
# checked-in corpus (tests/fuzz/corpus/<target>/). The corpus is copied first,
# so inputs found on the way never land in the repository. A crash fails the
# run and says where its input was saved, to be added to the corpus as a
# regression case. QM_FUZZ_SECONDS changes the time per target (default 15).
# A target may have a dictionary (tests/fuzz/<target>.dict) and further libFuzzer
# flags, one per line (tests/fuzz/<target>.options).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

seconds=${QM_FUZZ_SECONDS:-15}
# Every target has a corpus folder of its own, so the folders name the targets.
targets=()
for dir in tests/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
bin=build/native/tests/fuzz
artifacts=build/native/fuzz-artifacts

status=0
for target in "${targets[@]}"; do
  exe="$bin/$target"
  if [ ! -x "$exe" ]; then
    echo "fuzz: $exe is missing (scripts/build.sh native builds it)" >&2
    status=1
    continue
  fi

  work=$(mktemp -d)
  cp -R "tests/fuzz/corpus/$target/." "$work/"
  mkdir -p "$artifacts/$target"
  log="$artifacts/$target/last-run.log"

  extra=(-max_len=4096)
  [ -f "tests/fuzz/$target.dict" ] && extra+=(-dict="tests/fuzz/$target.dict")
  [ -f "tests/fuzz/$target.options" ] && mapfile -t -O "${#extra[@]}" extra < "tests/fuzz/$target.options"

  if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${extra[@]}" \
       -artifact_prefix="$root/$artifacts/$target/" "$work" >"$log" 2>&1; then
    grep -E '^Done [0-9]+ runs' "$log" | tail -1 | sed "s/^/fuzz: $target: /"
  else
    status=1
    echo "fuzz: $target FAILED; log: $log" >&2
    grep -E 'ERROR|SUMMARY|==[0-9]+==|Test unit written to' "$log" | head -20 >&2
    saved=$(grep -o 'Test unit written to .*' "$log" | tail -1 | sed 's/Test unit written to //')
    if [ -n "$saved" ]; then
      echo "fuzz: the crashing input is $saved; copy it into tests/fuzz/corpus/$target/ as a regression case" >&2
    fi
  fi
  rm -rf "$work"
done

exit $status
