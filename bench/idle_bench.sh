#!/usr/bin/env bash
# CPU the program uses while it waits for a key in a real window (under Xvfb): the share of
# one core over a few seconds of its greeting.
# Usage: idle_bench.sh PROGRAM [SECONDS]
set -euo pipefail
program=$1
seconds=${2:-10}
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "bench_idle: xvfb-run not found, not measured"
  exit 0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/oporplan-bench-idle.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prog" "$work/temp"
cp "$program" "$work/prog/oporplan"
cp "$(dirname "$program")"/*.VRL "$work/prog/" 2>/dev/null || true
cat >"$work/measure.sh" <<'INNER'
#!/usr/bin/env bash
# Runs inside the X server: start, let the greeting settle, count ticks of CPU.
set -u
cd "$1"
env -u OPORPLAN_VIDEO -u OPORPLAN_INPUT -u OPORPLAN_CLOCK SDL_AUDIODRIVER=dummy \
  TEMP="$1/temp" TMP="$1/temp" prog/oporplan >/dev/null 2>&1 &
pid=$!
sleep 2
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
if ! kill -0 "$pid" 2>/dev/null; then echo "ended"; exit 0; fi
t0=$(ticks)
sleep "$2"
t1=$(ticks)
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo $((t1 - t0))
INNER
used=$(xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/measure.sh" "$work" "$seconds")
if [ "$used" = ended ]; then
  echo "bench_idle: the program ended before it waited for a key"
  exit 1
fi
hz=$(getconf CLK_TCK)
# Hundredths of a per cent of one core.
share=$((used * 10000 / (hz * seconds)))
printf 'bench_idle: waiting for a key in a window, %d.%02d %% of a core over %d s (target under 1 %%)\n' \
  $((share / 100)) $((share % 100)) "$seconds"
if [ "$share" -ge 100 ]; then
  echo "bench_idle: FAIL: not under 1 % of a core"
  exit 1
fi
