#!/bin/sh
# The real program solves both exercises from an input script, headless, at 640x350, at
# 640x480 (switches /VGA /HI) and at 1024x768 (/IBM8514 /HI), typing each quantity's digits
# and Enter as a student does, and ends at the closing screen with Alt-X.
# Usage: run_both_exercises.sh PROGRAM SOURCE_DIR
# OPORPLAN_UPDATE_GOLDEN=1 writes the table pictures into the golden directory instead.
set -u
program=$1
src=$2
. "$src/common.sh"
make_work e2e

run() {  # name, switches...
  name=$1
  shift
  dir="$work/$name"
  program_dir "$dir"
  OPORPLAN_VIDEO=headless OPORPLAN_CLOCK=2026-12-22T09:05:07.43 OPORPLAN_MOUSE=present \
    OPORPLAN_INPUT="$src/both_exercises.script" OPORPLAN_SHOTS="$dir/shots" TEMP="$dir/temp" TMP="$dir/temp" \
    "$dir/prog/oporplan" "$@" >"$dir/out.txt" 2>"$dir/err.txt"
  code=$?
  check "$name: exit code $code, want 0 ($(cat "$dir/err.txt"))" test "$code" -eq 0
  for line in "Сохраняю файл инициализации... Ok!" "Программа завершена нормально. Код завершения : 0." \
      "Контрольно-обучающая программа" "по выработке опорных планов для транспортной задачи" \
      "Oporplan, декабрь 2026 года"; do
    check "$name: console line '$line'" grep -qF "$line" "$dir/out.txt"
  done
  ini="$dir/prog/SAVE/standard.ini"
  check "$name: configuration file written" test -s "$ini"
  check "$name: configuration file has sections" grep -q '^\[' "$ini"
  check "$name: summary picture" test -s "$dir/shots/summary.png"
  # The summary shows 0 errors for both methods.
  for picture in table summary; do
    golden_picture "$dir/shots/$picture.png" "$src/golden/$picture-$name.png" "$name: the $picture picture"
  done
}

run 640x350
run 640x480 /VGA /HI
run 1024x768 /IBM8514 /HI
finish
