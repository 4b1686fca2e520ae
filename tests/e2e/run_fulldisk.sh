#!/bin/sh
# The journal on a disk that fills in the middle of a record (a file-size limit, which the
# program takes as a full disk, not as the end of the run), then has room again: the run
# ends normally, the failed records are reported, every line of the journal parses, and
# every record not reported as failed is there, after a file whose last line had no end too.
# Usage: run_fulldisk.sh PROGRAM SOURCE_DIR
set -u
program=$1
src=$2
. "$src/common.sh"
make_work fulldisk
mkdir -p "$work/prog/SAVE" "$work/temp"
cp "$program" "$work/prog/oporplan"
printf 'key Space\nkey Alt-F10\nkey Space\nkey Alt-F10\nkey Enter\n' >"$work/script.txt"

# run VARIANT [LIMIT]: one run of three records, under a file-size limit in bytes when given.
run() {
  OPORPLAN_VIDEO=headless OPORPLAN_CLOCK=2026-12-22T09:05:07.43 OPORPLAN_MOUSE=none OPORPLAN_LOGIN=anna \
    OPORPLAN_INPUT="$work/script.txt" TEMP="$work/temp" TMP="$work/temp" \
    python3 -c 'import os, resource, sys
if sys.argv[1] != "-":
    n = int(sys.argv[1]); resource.setrlimit(resource.RLIMIT_FSIZE, (n, n))
os.execv(sys.argv[2], sys.argv[2:])' "${2:--}" "$work/prog/oporplan" "/VAR=$1" >"$work/out.txt" 2>"$work/err.txt"
  code=$?
  [ "$code" -eq 0 ] || bad "variant $1: exit code $code: $(head -c 1000 "$work/err.txt")"
}

journal="$work/prog/SAVE/journal.csv"
# A journal of 40 runs before, its last line left without its end by a station that died.
n=1
while [ "$n" -le 40 ]; do run "$n"; n=$((n + 1)); done
printf '2026-12-22,09:05:07,ANNA,vm,3,torn' >>"$journal"
size=$(wc -c <"$journal")
# Room for the line end and about half an exercise's record: both exercises' records are
# torn and cut back, the short summary's fits.
run 41 $((size + 120))
failed=$(grep -c "reported from module Journal" "$work/prog/OPORPLAN.err")
[ "$failed" -eq 2 ] || bad "$failed failed records reported, want 2"
# Room again.
run 42

python3 - "$journal" <<'PY' || fail=1
import csv, sys
raw = open(sys.argv[1], "rb").read()
lines = raw.split(b"\r\n")
if lines[-1] != b"" or any(b"\n" in l for l in lines):
    sys.exit("FAIL: not one CR LF line per record")
rows = list(csv.reader(raw.decode("utf-8").splitlines()))
torn = [r for r in rows if len(r) != 18]
if len(torn) != 1 or torn[0][-1] != "torn":
    sys.exit("FAIL: lines that do not parse besides the torn one: %r" % torn)
runs = [r[4] for r in rows[1:] if len(r) == 18]
want = [str(v) for v in range(1, 41) for _ in range(3)] + ["41"] + ["42"] * 3
if runs != want:
    sys.exit("FAIL: the records' variants %r" % runs[-12:])
PY
finish
