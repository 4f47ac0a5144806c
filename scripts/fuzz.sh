#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, starting from the
# seed corpus in fuzz/corpus/ and first replaying every input in fuzz/regressions/.
#   scripts/fuzz.sh [SECONDS_PER_TARGET [TARGET...]]     default: 20 seconds, every target
# New inputs the fuzzer finds go to a scratch corpus, so the seeds in the tree stay small; a crash
# leaves its input in build-fuzz/findings/ and fails the script.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-20}
shift || true
build=build-fuzz
if [[ ! -f $build/build.ninja ]]; then
  CC=clang CXX=clang++ cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVANE_BUILD_FUZZ=ON -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_GUI=OFF >/dev/null
fi
mapfile -t all < <(sed -n '/^set(QUORVANE_FUZZ_TARGETS/,/)$/p' fuzz/CMakeLists.txt | sed 's/^set(QUORVANE_FUZZ_TARGETS//; s/)$//' |
  tr ' ' '\n' | grep -v '^$')
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all[@]}")
cmake --build $build --target "${targets[@]}"

mkdir -p $build/findings $build/scratch
failed=()
for target in "${targets[@]}"; do
  seeds=fuzz/corpus/$target
  # Each reader starts from the seeds of all instrument formats.
  [[ $target == *_format_fuzz ]] && seeds=fuzz/corpus/instrument_formats_fuzz
  regressions=fuzz/regressions/$target
  scratch=$build/scratch/$target
  mkdir -p "$scratch" "$seeds"
  if [[ -d $regressions ]] && compgen -G "$regressions/*" >/dev/null; then
    if ! "$build/fuzz/$target" "$regressions"/* >"$build/findings/$target.regressions.log" 2>&1; then
      echo "fuzz: $target fails a regression input (see $build/findings/$target.regressions.log)" >&2
      failed+=("$target")
      continue
    fi
  fi
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" "$scratch" "$seeds" >"$build/findings/$target.log" 2>&1; then
    echo "fuzz: $target found a fault (see $build/findings/$target.log)" >&2
    failed+=("$target")
  fi
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$build/findings/$target.log" | tr '\n' ' ' || true
  echo
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
