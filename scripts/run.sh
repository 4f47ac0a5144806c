#!/usr/bin/env bash
# Builds the program (installing what the build needs first) and starts the window;
# arguments are passed on to it, e.g. --settings FILE, and relative paths in them stay
# relative to the folder this was started from.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$root/scripts/setup.sh"
[[ -f $root/build/build.ninja ]] || cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" --target quorvane quorvane-cli

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  cat >&2 <<'MSG'
The program is built, but there is no display to show its window on (neither DISPLAY nor
WAYLAND_DISPLAY is set). Start it from a desktop session, or over "ssh -X".
Without a display, the command-line tool works: build/src/cli/quorvane-cli --help
To run the window on an invisible display anyway: xvfb-run -a bash scripts/run.sh
MSG
  exit 1
fi
exec "$root/build/src/ui/quorvane" "$@"
