#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (installing what the
# build needs first), runs each fuzz target for a short while (QUORVANE_FUZZ_SECONDS each,
# default 12), then the whole test suite, whose summary ends the output; exits non-zero when
# anything fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
if ! grep -qs '^QUORVANE_SANITIZE:BOOL=ON$' build-test/CMakeCache.txt || [[ ! -f build-test/build.ninja ]]; then
  cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=ON
fi
cmake --build build-test
# Every parser of outside input under libFuzzer for a short while, after its regression inputs.
bash scripts/fuzz.sh "${QUORVANE_FUZZ_SECONDS:-12}"
# The window's tests need no screen; the time-out only keeps a stuck test from hanging the run.
QT_QPA_PLATFORM=offscreen ctest --test-dir build-test --output-on-failure -j2 --no-tests=error --timeout 600
