#!/usr/bin/env bash
# A whole scripted session of both exercises, headless with a fixed clock: wall time and
# peak memory of the program, the best of a few runs; beside it, in turns, its floor: the
# program started with an empty script, which ends where the session's first key is read.
# Usage: session_bench.sh PROGRAM SCENARIO [RUNS]
set -euo pipefail
program=$1
scenario=$2
runs=${3:-10}
work=$(mktemp -d "${TMPDIR:-/tmp}/oporplan-bench-session.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The session without its pictures: writing PNG files is the test's business, not the run's.
grep -v '^shot ' "$scenario" >"$work/script.txt"
: >"$work/empty.txt"
best_ms=""
best_kb=""
floor_ms=""
for _ in $(seq "$runs"); do
  rm -rf "$work/prog" "$work/temp" && mkdir -p "$work/prog" "$work/temp"
  cp "$program" "$work/prog/oporplan"
  cp "$(dirname "$program")"/*.VRL "$work/prog/" 2>/dev/null || true
  start=$(date +%s%N)
  rc=0
  (cd "$work" && env OPORPLAN_VIDEO=headless OPORPLAN_CLOCK=2026-12-22T09:05:07.43 OPORPLAN_MOUSE=none \
    OPORPLAN_INPUT="$work/empty.txt" TEMP="$work/temp" TMP="$work/temp" \
    prog/oporplan >/dev/null 2>"$work/err") || rc=$?
  if [ "$rc" -ne 124 ]; then
    echo "bench_session: the start alone ended with $rc: $(head -c 500 "$work/err")"; exit 1
  fi
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ -z "$floor_ms" ] || [ "$ms" -lt "$floor_ms" ]; then floor_ms=$ms; fi

  rm -rf "$work/prog" "$work/temp" && mkdir -p "$work/prog" "$work/temp"
  cp "$program" "$work/prog/oporplan"
  cp "$(dirname "$program")"/*.VRL "$work/prog/" 2>/dev/null || true
  start=$(date +%s%N)
  if [ -x /usr/bin/time ]; then
    (cd "$work" && env OPORPLAN_VIDEO=headless OPORPLAN_CLOCK=2026-12-22T09:05:07.43 OPORPLAN_MOUSE=none \
      OPORPLAN_INPUT="$work/script.txt" TEMP="$work/temp" TMP="$work/temp" \
      /usr/bin/time -f "%M" -o "$work/rss" prog/oporplan >/dev/null 2>"$work/err") || {
      echo "bench_session: the session failed: $(head -c 500 "$work/err")"; exit 1; }
    kb=$(tail -n 1 "$work/rss")
  else
    (cd "$work" && env OPORPLAN_VIDEO=headless OPORPLAN_CLOCK=2026-12-22T09:05:07.43 OPORPLAN_MOUSE=none \
      OPORPLAN_INPUT="$work/script.txt" TEMP="$work/temp" TMP="$work/temp" \
      prog/oporplan >/dev/null 2>"$work/err") || {
      echo "bench_session: the session failed: $(head -c 500 "$work/err")"; exit 1; }
    kb=""
  fi
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ -z "$best_ms" ] || [ "$ms" -lt "$best_ms" ]; then best_ms=$ms; fi
  if [ -n "$kb" ] && { [ -z "$best_kb" ] || [ "$kb" -lt "$best_kb" ]; }; then best_kb=$kb; fi
done
printf 'bench_session: both exercises (%s), best of %d: wall %d ms (target 25 ms), the start alone %d ms' \
  "$(basename "$scenario" .txt)" "$runs" "$best_ms" "$floor_ms"
if [ -n "$best_kb" ]; then
  printf ', peak memory %d.%d MB (limit 40 MB)\n' $((best_kb / 1024)) $(((best_kb % 1024) * 10 / 1024))
else
  printf ', peak memory not measured (/usr/bin/time missing)\n'
fi
