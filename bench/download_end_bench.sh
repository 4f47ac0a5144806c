#!/usr/bin/env bash
# A 5 MB GSI-16 job downloaded from the simulated instrument at 115200 baud 8N1 without flow
# control: the download has to end within the line time plus --idle (the simulator's start delay
# aside), and equal the job byte for byte.
#   bench/download_end_bench.sh CLI [LINES] [WORK_DIR]
# LINES defaults to 50,400 (about 5 MB: some 435 s on the line at 115200 baud).
set -euo pipefail
cli=$(readlink -f "${1:?usage: bench/download_end_bench.sh CLI [LINES] [WORK_DIR]}")
lines=${2:-50400}
work=${3:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
idle=2
delay=2
mkdir -p "$work"
cd "$work"
export XDG_DATA_HOME=$work/data
rm -f device.txt out.gsi

/usr/bin/python3 "$here/gsi_flow.py" job "$lines" job.gsi
# The simulator starts its export $delay s after the download has opened the port.
"$cli" simulate --play job.gsi --baud 115200 --delay "$delay" >device.txt 2>simulator.log &
simulator=$!
until [[ -s device.txt ]]; do sleep 0.05; done
device=$(head -n 1 device.txt)

start=$(date +%s.%N)
"$cli" download --port "$device" --baud 115200 --idle "$idle" out.gsi 2>download.log ||
  { cat download.log >&2; kill "$simulator"; exit 1; }
end=$(date +%s.%N)
wait "$simulator"

bytes=$(stat -c %s job.gsi)
# Ten bits a character at 8N1.
line=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b * 10 / 115200 }')
wall=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", e - s }')
# The simulator's settling time after the port opened (0.2 s) and the processes' start belong to
# neither; a second covers them.
over=$(awk -v w="$wall" -v l="$line" -v i="$idle" -v d="$delay" 'BEGIN { printf "%.1f", w - l - i - d }')
echo "job: $lines lines, $bytes bytes"
echo "simulator: $(cat simulator.log)"
echo "line time at 115200 baud 8N1: $line s; --idle $idle s; start delay $delay s"
echo "download ended after $wall s: $over s beyond line time, --idle and delay"
if cmp -s job.gsi out.gsi; then echo "byte for byte: yes"; else echo "byte for byte: NO"; exit 1; fi
awk -v o="$over" 'BEGIN { exit !(o <= 1.0) }' || { echo "ended too late"; exit 1; }
grep "^quorvane-cli" download.log || true
