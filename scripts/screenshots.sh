#!/usr/bin/env bash
# Makes docs/screenshot-en.png and docs/screenshot-zh.png: the window on an invisible display
# (Xvfb), in English and in Chinese, each with a job received from the simulated instrument.
# Run it again when the window changes. Builds into build/ as run.sh does, or uses the build
# folder QUORVANE_BUILD_DIR names.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$root/scripts/setup.sh" xdotool imagemagick
build=${QUORVANE_BUILD_DIR:-$root/build}
[[ -f $build/build.ninja ]] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target quorvane quorvane-cli

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and tells it on the descriptor.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { cat "$work/xvfb.log" >&2; echo "screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")

# Where the Receive button is, from the window's top left corner, below the menu bar: a point
# on the button in both languages (the Chinese page is a little wider). Move it when the page
# changes.
receive_x=648
receive_y=272

shoot() {
  local lang=$1 english=$2
  # The simulator waits a few seconds, so the window can start and Receive can be clicked first.
  "$build/src/cli/quorvane-cli" simulate --export "$root/tests/data/mixed_job.mea" --delay 4 \
    >"$work/pty-$lang" 2>"$work/simulate-$lang.log" &
  local simulator=$!
  pids+=("$simulator")
  for _ in $(seq 50); do [[ -s $work/pty-$lang ]] && break; sleep 0.1; done
  local pty
  pty=$(head -n 1 "$work/pty-$lang")
  [[ $pty == /dev/* ]] || { cat "$work/simulate-$lang.log" >&2; exit 1; }

  printf '[Form]\nEnglish=%s\nPortName=%s\n' "$english" "$pty" >"$work/$lang.INI"
  "$build/src/ui/quorvane" --settings "$work/$lang.INI" 2>"$work/window-$lang.log" &
  local window=$!
  pids+=("$window")
  local id
  id=$(xdotool search --sync --onlyvisible --pid "$window" --name '^Quorvane' | head -n 1)
  sleep 1
  xdotool mousemove --window "$id" "$receive_x" "$receive_y" click 1
  # Away from the buttons, so no tool-tip covers the table.
  xdotool mousemove 5 5
  wait "$simulator"
  # The reception ends 2 s after the last line.
  sleep 3
  import -window "$id" -strip -define png:compression-level=9 "$root/docs/screenshot-$lang.png"
  kill "$window"
  wait "$window" 2>/dev/null || true
  echo "docs/screenshot-$lang.png"
}

shoot en 1
shoot zh 0
