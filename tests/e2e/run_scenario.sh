#!/bin/sh
# Runs the real program headless on one scenario and checks what the scenario's header asks.
# Usage: run_scenario.sh PROGRAM SOURCE_DIR NAME
# The scenario is SOURCE_DIR/scenarios/NAME.txt, an input script whose lines "#> WORD ARGS"
# say how to run it and what to check (paths are relative to the run directory, which holds
# prog/ (the program's own directory, P:), temp/ (TEMP) and shots/):
#   args SWITCHES         command line
#   env NAME=VALUE        one more environment variable
#   exit CODE             exit code wanted (0 unless given)
#   out TEXT / noout TEXT a console line (standard output) that must / must not appear
#   err TEXT              text standard error must hold
#   file PATH / nofile PATH   a file that must exist and not be empty / must not exist
#   grep PATH TEXT / nogrep PATH TEXT   a line of the file must / must not hold TEXT
#   count PATH N TEXT     exactly N lines of the file hold TEXT
#   shot NAME.png         the script's picture must equal golden/SCENARIO-NAME.png
#   same A.png B.png      two of the script's pictures must be equal (no golden needed)
#   as NAME.png GOLDEN    the script's picture must equal another scenario's golden/GOLDEN
#   keys PATH             the key file PATH must equal, record by record, scenarios/SCENARIO.keys
#                         (one "code delay" pair a line)
#   prepare COMMAND       a shell command run in the run directory before the program
#   beside NAME           the build's file NAME (from beside the program) goes into prog/ too
#   filesize BYTES        no file the program writes may grow beyond BYTES: the write that
#                         would comes back short, as on a full disk
#   room NAME.png         with filesize: the disk has room again (the limit goes) once the
#                         script's picture NAME.png is taken; an idle after that shot gives
#                         the change time to arrive
# OPORPLAN_UPDATE_GOLDEN=1 writes the pictures and key lists instead of comparing them.
set -u
program=$1
src=$2
name=$3
script="$src/scenarios/$name.txt"
. "$src/common.sh"
make_work "e2e-$name"
program_dir "$work"

for file in $(sed -n "s/^#> beside //p" "$script"); do
  cp "$(dirname "$program")/$file" "$work/prog/" || { echo "FAIL $name: no $file beside the program"; exit 1; }
done

bad() {
  echo "FAIL $name: $*"
  fail=1
}

directives() {  # the header lines of one kind, without the directive word
  sed -n "s/^#> $1 //p" "$script"
}

args=$(directives args)
want=$(directives exit)
[ -n "$want" ] || want=0
(
  cd "$work" || exit 1
  directives prepare | while IFS= read -r cmd; do sh -c "$cmd"; done
)
env_words=$(directives env | tr '\n' ' ')
limit=$(directives filesize)
room=$(directives room)
wrap=
# An ignored SIGXFSZ stays ignored across exec, so the write past the limit fails instead.
# Only the soft limit is set, so that it can be lifted again.
[ -n "$limit" ] && trap '' XFSZ && wrap="prlimit --fsize=$limit:unlimited"
run_program() {
  # shellcheck disable=SC2086 # the switches and the variables are words on purpose
  cd "$work" && exec env OPORPLAN_VIDEO=headless OPORPLAN_CLOCK=2026-12-22T09:05:07.43 OPORPLAN_MOUSE=present \
    OPORPLAN_INPUT="$script" OPORPLAN_SHOTS="$work/shots" TEMP="$work/temp" TMP="$work/temp" \
    $env_words $wrap "$work/prog/oporplan" $args >"$work/out.txt" 2>"$work/err.txt"
}
if [ -n "$limit" ] && [ -n "$room" ]; then
  # In the background, so that the limit of the running program can be lifted.
  (run_program) &
  pid=$!
  (
    while kill -0 "$pid" 2>/dev/null; do
      if [ -s "$work/shots/$room" ]; then
        prlimit --pid "$pid" --fsize=unlimited:unlimited
        break
      fi
      sleep 0.05
    done
  ) &
  watcher=$!
  wait "$pid"
  code=$?
  wait "$watcher"
else
  (run_program)
  code=$?
fi
[ "$code" -eq "$want" ] || bad "exit code $code, want $want; stderr: $(head -c 2000 "$work/err.txt")"

directives out | while IFS= read -r line; do
  grep -qF -- "$line" "$work/out.txt" || echo "FAIL $name: no console line '$line'"
done | grep . && fail=1
directives noout | while IFS= read -r line; do
  grep -qF -- "$line" "$work/out.txt" && echo "FAIL $name: console line '$line' should not be there"
done | grep . && fail=1
directives err | while IFS= read -r line; do
  grep -qF -- "$line" "$work/err.txt" || echo "FAIL $name: standard error lacks '$line'"
done | grep . && fail=1
directives file | while IFS= read -r path; do
  [ -s "$work/$path" ] || echo "FAIL $name: file $path missing or empty"
done | grep . && fail=1
directives nofile | while IFS= read -r path; do
  [ -e "$work/$path" ] && echo "FAIL $name: file $path should not exist"
done | grep . && fail=1
directives grep | while read -r path text; do
  grep -qF -- "$text" "$work/$path" 2>/dev/null || echo "FAIL $name: $path lacks '$text'"
done | grep . && fail=1
directives nogrep | while read -r path text; do
  grep -qF -- "$text" "$work/$path" 2>/dev/null && echo "FAIL $name: $path should not hold '$text'"
done | grep . && fail=1
directives count | while read -r path n text; do
  got=$(grep -cF -- "$text" "$work/$path" 2>/dev/null)
  [ "${got:-0}" -eq "$n" ] || echo "FAIL $name: $path holds '$text' on ${got:-0} lines, want $n"
done | grep . && fail=1

for shot in $(directives shot); do
  golden_picture "$work/shots/$shot" "$src/golden/$name-$shot" "picture $shot"
done

directives as | while read -r shot golden; do
  cmp -s "$work/shots/$shot" "$src/golden/$golden" || echo "FAIL $name: picture $shot differs from $golden"
done | grep . && fail=1

directives same | while read -r first second; do
  if [ ! -s "$work/shots/$first" ] || [ ! -s "$work/shots/$second" ]; then
    echo "FAIL $name: picture $first or $second was not taken"
  elif ! cmp -s "$work/shots/$first" "$work/shots/$second"; then
    echo "FAIL $name: pictures $first and $second differ"
  fi
done | grep . && fail=1

for path in $(directives keys); do
  expected="$src/scenarios/$name.keys"
  if [ ! -e "$work/$path" ]; then
    bad "key file $path was not written"
  else
    # 4-byte records: signed 16-bit code, unsigned 16-bit delay, little-endian.
    od -An -v -w4 -t d2 "$work/$path" | awk '{ d = $2; if (d < 0) d += 65536; print $1, d }' >"$work/keys.txt"
    if [ "${OPORPLAN_UPDATE_GOLDEN:-}" = 1 ]; then
      cp "$work/keys.txt" "$expected"
    elif ! diff "$expected" "$work/keys.txt" >"$work/keys.diff"; then
      bad "key file $path differs record by record: $(head -20 "$work/keys.diff")"
    fi
  fi
done

if [ "$fail" -ne 0 ]; then
  echo "--- standard output"; cat "$work/out.txt"
  echo "--- standard error"; head -c 3000 "$work/err.txt"
fi
finish
