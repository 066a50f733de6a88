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

# One target; its outcome goes to the file named by $2, its report to stdout/stderr.
fuzz_one() {
  local target=$1 outcome=$2
  local exe="$bin/$target"
  if [ ! -x "$exe" ]; then
    echo "fuzz: $exe is missing (scripts/build.sh native builds it)" >&2
    echo 1 >"$outcome"
    return
  fi

  local work
  work=$(mktemp -d)
  cp -R "tests/fuzz/corpus/$target/." "$work/"
  mkdir -p "$artifacts/$target"
  local log="$artifacts/$target/last-run.log"

  local extra=(-max_len=4096)
  [ -f "tests/fuzz/$target.dict" ] && extra+=(-dict="tests/fuzz/$target.dict")
  [ -f "tests/fuzz/$target.options" ] && mapfile -t -O "${#extra[@]}" extra < "tests/fuzz/$target.options"

  if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${extra[@]}" \
       -artifact_prefix="$root/$artifacts/$target/" "$work" >"$log" 2>&1; then
    grep -E '^Done [0-9]+ runs' "$log" | tail -1 | sed "s/^/fuzz: $target: /"
    echo 0 >"$outcome"
  else
    echo 1 >"$outcome"
    {
      echo "fuzz: $target FAILED; log: $log"
      grep -E 'ERROR|SUMMARY|==[0-9]+==|Test unit written to' "$log" | head -20
      local saved
      saved=$(grep -o 'Test unit written to .*' "$log" | tail -1 | sed 's/Test unit written to //')
      if [ -n "$saved" ]; then
        echo "fuzz: the crashing input is $saved; copy it into tests/fuzz/corpus/$target/ as a regression case"
      fi
    } >&2
  fi
  rm -rf "$work"
}

# The targets run side by side, as many at a time as there are processors
# (QM_FUZZ_JOBS), each for its own time.
jobs=${QM_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
outcomes=$(mktemp -d)
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  fuzz_one "$target" "$outcomes/$target" &
  running=$((running + 1))
done
wait

status=0
for target in "${targets[@]}"; do
  [ "$(cat "$outcomes/$target" 2>/dev/null)" = 0 ] || status=1
done
rm -rf "$outcomes"
exit $status
