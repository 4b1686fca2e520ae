#!/bin/sh
# Thirty stations at once on one shared directory, all under one login so that they append
# to one journal file; each runs the program seven times (three records a run, 21 a
# station), every run on a variant of its own: every record is there exactly once, whole,
# after a single header line.
# Usage: run_classload.sh PROGRAM SOURCE_DIR
set -u
program=$1
src=$2
. "$src/common.sh"
make_work classload
mkdir -p "$work/net" "$work/bin"
# One copy, linked into every station's folder: the program's directory is where it was run.
cp "$program" "$work/bin/oporplan"
printf 'key Space\nkey Alt-F10\nkey Space\nkey Alt-F10\nkey Enter\n' >"$work/script.txt"
n=1
while [ "$n" -le 30 ]; do
  dir="$work/st$n"
  mkdir -p "$dir/prog" "$dir/temp"
  ln "$work/bin/oporplan" "$dir/prog/oporplan"
  (for run in 1 2 3 4 5 6 7; do
    OPORPLAN_VIDEO=headless OPORPLAN_CLOCK=2026-12-22T09:05:07.43 OPORPLAN_MOUSE=none OPORPLAN_NET_DIR="$work/net" \
      OPORPLAN_LOGIN=class OPORPLAN_INPUT="$work/script.txt" TEMP="$dir/temp" TMP="$dir/temp" \
      "$dir/prog/oporplan" /VAR=$(((n - 1) * 7 + run)) >"$dir/out.txt" 2>"$dir/err.txt" || { echo $? >"$dir/rc"; exit; }
  done
  echo 0 >"$dir/rc") &
  n=$((n + 1))
done
wait
n=1
while [ "$n" -le 30 ]; do
  [ "$(cat "$work/st$n/rc")" = 0 ] || bad "station $n: exit code $(cat "$work/st$n/rc"): $(head -c 500 "$work/st$n/err.txt")"
  n=$((n + 1))
done
python3 - "$work/net/journal/CLASS.csv" <<'PY' || fail=1
import collections, csv, sys
raw = open(sys.argv[1], "rb").read()
lines = raw.split(b"\r\n")
if lines[-1] != b"" or any(b"\n" in l for l in lines):
    sys.exit("FAIL: not one CR LF line per record")
rows = list(csv.reader(raw.decode("utf-8").splitlines()))
if rows[0][0] != "Дата" or sum(r[0] == "Дата" for r in rows) != 1:
    sys.exit("FAIL: not exactly one header line, first")
seen = collections.Counter()
for r in rows[1:]:
    if len(r) != 18 or r[2] != "CLASS" or r[16] != "CLASS":
        sys.exit("FAIL: a record that does not parse: %r" % r)
    seen[(r[4], r[6])] += 1
want = {(str(v), m): 1 for v in range(1, 211) for m in ("СЕВЕРО-ЗАПАД", "ДВОЙНОЕ ПРЕДПОЧТЕНИЕ", "ИТОГ")}
if dict(seen) != want or len(rows) != 631:
    wrong = sorted(k for k in set(want) | set(seen) if seen[k] != 1)
    sys.exit("FAIL: %d lines; missing or repeated: %r" % (len(rows), wrong[:20]))
PY
finish
