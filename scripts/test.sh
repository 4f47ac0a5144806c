#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (installing what the
# build needs first) and runs the whole test suite, then each fuzz target for a short while
# (QUORVANE_FUZZ_SECONDS each, default 12); exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
if ! grep -qs '^QUORVANE_SANITIZE:BOOL=ON$' build-test/CMakeCache.txt || [[ ! -f build-test/build.ninja ]]; then
  cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=ON
fi
cmake --build build-test
# The window's tests need no screen; the time-out only keeps a stuck test from hanging the run.
QT_QPA_PLATFORM=offscreen ctest --test-dir build-test --output-on-failure -j2 --no-tests=error --timeout 600
# Every parser of outside input under libFuzzer for a short while, after its regression inputs.
bash scripts/fuzz.sh "${QUORVANE_FUZZ_SECONDS:-12}"
