#!/usr/bin/env bash
# Opening a large job with a screen reader's accessibility client attached: the window runs under
# Xvfb with a session bus of its own and the accessibility bus, and bench/a11y_client.py opens each
# job through the window's file dialog, waits for the total in status panel 1 and reads a screenful
# of cells.
#   bench/a11y_bench.sh BUILD_DIR [COUNT...]     (default counts: 1000 10000 1000000)
# BUILD_DIR needs the targets quorvane and make_workload (-DQUORVANE_BUILD_BENCH=ON).
# QUORVANE_WRAP runs the window under a profiler, e.g. QUORVANE_WRAP="perf record -g -o FILE".
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: a11y_bench.sh BUILD_DIR [COUNT...]}" && pwd)
shift
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(1000 10000 1000000)

# The client's side: Debian's AT-SPI client library for Python, the bus and its launcher, Xvfb.
bash "$here/../scripts/setup.sh" python3-pyatspi gir1.2-atspi-2.0 python3-gi at-spi2-core dbus xvfb

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[Form]\nEnglish=1\n' >"$work/quorvane.ini"

run_one() {
  local count=$1 job="$work/job$1.mea"
  [[ -f $job ]] || "$build/bench/make_workload" records "$count" "$job"
  # A record job shows one row pair per record.
  local expected="Total: $count"
  dbus-run-session -- bash -s 2>/dev/null "$build" "$work" "$job" "$expected" "$here" <<'SESSION'
set -u
build=$1 work=$2 job=$3 expected=$4 here=$5
display=:$((100 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
# A screen reader turns accessibility on through the bus; the window is told directly here.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb ${QUORVANE_WRAP:-} "$build/src/ui/quorvane" --settings "$work/quorvane.ini" \
  >"$work/window.log" 2>&1 &
window=$!
/usr/bin/python3 -W ignore "$here/a11y_client.py" "$job" "$expected" 120 2>&1
status=$?
kill "$window" "$xvfb" 2>/dev/null
wait "$window" "$xvfb" 2>/dev/null
exit $status
SESSION
}

for count in "${counts[@]}"; do
  # The registry daemon announces itself on the session's output.
  result=$(run_one "$count" | grep -v '^SpiRegistry' || true)
  printf '%9s records: %s\n' "$count" "$result"
done
