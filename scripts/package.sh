#!/usr/bin/env bash
# Builds the program for release (installing what the build needs first) and makes its Debian
# package, build/quorvane_VERSION_ARCH.deb, for installing on other Debian 12 machines.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$root/scripts/setup.sh"
[[ -f $root/build/build.ninja ]] || cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" --target quorvane quorvane-cli quorvane-cli-man
cd "$root/build"
cpack -G DEB
