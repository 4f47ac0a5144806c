#!/usr/bin/env bash
# Peak memory of quorvane-cli on files a user could be sent by mistake: 50 MB of line breaks
# through every loader, 50 MB of one short code per line, and a 50 MB line without a line break
# read as layout 5 (with the size of the message it gives).
#   bench/hostile_memory.sh CLI [WORK_DIR]
# CLI is a quorvane-cli of a RelWithDebInfo or Release build without sanitizers; give an older
# build's tool for the figures before a change.
set -euo pipefail
cli=${1:?usage: bench/hostile_memory.sh CLI [WORK_DIR]}
work=${2:-$(mktemp -d)}
mb=${QUORVANE_HOSTILE_MB:-50}
mkdir -p "$work"
bytes=$((mb * 1000000))

[[ -f $work/breaks.txt ]] || head -c "$bytes" /dev/zero | tr '\0' '\n' >"$work/breaks.txt"
[[ -f $work/trees.cod ]] || { yes $'TREE01\r' || true; } | head -c "$bytes" >"$work/trees.cod"
[[ -f $work/one_line.txt ]] || head -c "$bytes" /dev/zero | tr '\0' '7' >"$work/one_line.txt"

# One row: the path, the tool's exit status, peak memory in MB and as a multiple of the input,
# and the bytes it wrote to stderr.
row() {
  local name=$1 input=$2
  shift 2
  local report status rss
  report=$(mktemp)
  status=0
  /usr/bin/time -v "$cli" "$@" >/dev/null 2>"$report" || status=$?
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$report")
  # time -v appends its report after the tool's own messages.
  local err
  err=$(awk '/Command being timed/ {exit} {n += length($0) + 1} END {print n + 0}' "$report")
  rm -f "$report" "$work/out".*
  awk -v n="$name" -v s="$status" -v r="$rss" -v b="$(stat -c %s "$input")" -v e="$err" \
    'BEGIN { printf "%-34s exit %d  %7.0f MB  %5.1fx  stderr %d bytes\n", n, s, r / 1024, r * 1024 / b, e }'
}

row "info, line breaks" "$work/breaks.txt" info "$work/breaks.txt"
row "measurement text, line breaks" "$work/breaks.txt" convert "$work/breaks.txt" "$work/out.txt"
row "layout 1, line breaks" "$work/breaks.txt" convert --in-layout 1 "$work/breaks.txt" "$work/out.txt"
row "layout 6, line breaks" "$work/breaks.txt" convert --in-layout 6 "$work/breaks.txt" "$work/out.txt"
row "layout 5, line breaks" "$work/breaks.txt" convert --in-layout 5 "$work/breaks.txt" "$work/out.txt"
row "code list, line breaks" "$work/breaks.txt" convert --from code "$work/breaks.txt" "$work/out.cod"
row "code list, TREE01 CR LF" "$work/trees.cod" convert --from code "$work/trees.cod" "$work/out.cod"
row "layout 5, one line without a break" "$work/one_line.txt" convert --in-layout 5 "$work/one_line.txt" \
  "$work/out.txt"
