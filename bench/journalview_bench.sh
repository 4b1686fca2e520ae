#!/usr/bin/env bash
# The teacher's view opening a large class: journal/ with 2000 and with 10 000 files of 100
# records (one a login, five variants each), read, merged and shown, then Esc; wall time and
# peak memory, the best of a few runs. Beside it, in turns, its floor: the same view over an
# empty journal/ folder plus reading the class's files alone (cat).
# Usage: journalview_bench.sh PROGRAM [RUNS]
set -euo pipefail
program=$1
runs=${2:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/oporplan-bench-journalview.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prog" "$work/temp" "$work/empty/journal"
cp "$program" "$work/prog/oporplan"
printf 'key Esc\n' >"$work/script.txt"

make_class() {  # folder, files
  python3 - "$1/journal" "$2" <<'PY'
import os, sys
d, files = sys.argv[1], int(sys.argv[2])
os.makedirs(d, exist_ok=True)
head = ("Дата,Время,Ученик,Станция,Вариант,Задача,Метод,Ошибок,Неверных клеток,Неверных количеств,Состояние,"
        "Секунд,Стоимость плана,Стоимость плана метода,План метода,Подсказок,Логин\r\n")
methods = ["СЕВЕРО-ЗАПАД", "ДВОЙНОЕ ПРЕДПОЧТЕНИЕ", "МИНИМАЛЬНЫЙ ЭЛЕМЕНТ", "ПОТЕНЦИАЛЫ"]
problem = "6x5 C:16735/73875/51147/51747/23511/75846 A:50/350/250/100/100/150 B:450/200/150/50/150"
for i in range(files):
    login = "S%05d" % i
    rows = [head]
    for k in range(100):
        rows.append("2026-12-%02d,%02d:%02d:%02d,Ученик %d,pc%d/3,%d,%s,%s,%d,1,1,закончен,%d,4850,4850,да,0,%s\r\n" %
                    (1 + k // 25, 9 + k % 8, k % 60, k % 60, i, i % 30, 1 + (k // 4) % 5, problem, methods[k % 4],
                     k % 5, k, login))
    with open(os.path.join(d, login + ".csv"), "w", encoding="utf-8", newline="") as f:
        f.write("".join(rows))
PY
}

# One view; sets ms and kb.
view() {  # net folder
  local start rc
  rm -rf "$work/prog/SAVE" "$work/temp" && mkdir -p "$work/temp"
  start=$(date +%s%N)
  rc=0
  if [ -x /usr/bin/time ]; then
    env OPORPLAN_VIDEO=headless OPORPLAN_MOUSE=none OPORPLAN_NET_DIR="$1" OPORPLAN_LOGIN=teacher \
      OPORPLAN_INPUT="$work/script.txt" TEMP="$work/temp" TMP="$work/temp" \
      /usr/bin/time -f "%M" -o "$work/rss" "$work/prog/oporplan" /JOURNAL >/dev/null 2>"$work/err" || rc=$?
    kb=$(tail -n 1 "$work/rss")
  else
    env OPORPLAN_VIDEO=headless OPORPLAN_MOUSE=none OPORPLAN_NET_DIR="$1" OPORPLAN_LOGIN=teacher \
      OPORPLAN_INPUT="$work/script.txt" TEMP="$work/temp" TMP="$work/temp" \
      "$work/prog/oporplan" /JOURNAL >/dev/null 2>"$work/err" || rc=$?
    kb=0
  fi
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ "$rc" -ne 0 ]; then
    echo "bench_journalview: the view over $1 ended with $rc: $(head -c 500 "$work/err")"
    exit 1
  fi
}

for files in 2000 10000; do
  rm -rf "$work/class"
  make_class "$work/class" "$files"
  best_ms="" best_kb="" floor_ms="" cat_ms=""
  for _ in $(seq "$runs"); do
    view "$work/empty"
    if [ -z "$floor_ms" ] || [ "$ms" -lt "$floor_ms" ]; then floor_ms=$ms; fi
    start=$(date +%s%N)
    find "$work/class/journal" -type f -exec cat {} + >/dev/null
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    if [ -z "$cat_ms" ] || [ "$ms" -lt "$cat_ms" ]; then cat_ms=$ms; fi
    view "$work/class"
    if [ -z "$best_ms" ] || [ "$ms" -lt "$best_ms" ]; then best_ms=$ms; fi
    if [ -z "$best_kb" ] || [ "$kb" -lt "$best_kb" ]; then best_kb=$kb; fi
  done
  target=$([ "$files" = 2000 ] && echo 500 || echo 3000)
  floor=$((floor_ms + cat_ms))
  [ "$floor" -gt 0 ] || floor=1
  printf 'bench_journalview: %d files of 100 records, best of %d: wall %d ms (target %d ms), floor %d ms (an empty journal %d ms + reading the files %d ms), %d.%02dx; peak memory %d.%d MB\n' \
    "$files" "$runs" "$best_ms" "$target" "$floor" "$floor_ms" "$cat_ms" $((best_ms / floor)) \
    $(((best_ms * 100 / floor) % 100)) $((best_kb / 1024)) $(((best_kb % 1024) * 10 / 1024))
  if [ "$best_ms" -gt "$target" ]; then
    echo "bench_journalview: FAIL: $files files took $best_ms ms, over $target ms"
    missed=1
  fi
done
exit "${missed:-0}"
