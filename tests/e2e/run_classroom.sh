#!/bin/sh
# A classroom: three programs at once on one shared directory, each with its own login, its
# own clock and /VAR=17. All three get the same two problems (their pictures are equal),
# each student's journal holds exactly that student's records, and the teacher's /JOURNAL
# shows the class (golden picture) and writes SAVE/class-2026-12-22.csv, read back with python's csv
# module. Hostile entries in journal/ (a link, a FIFO, a folder, damaged lines) are passed
# over and counted.
# Usage: run_classroom.sh PROGRAM SOURCE_DIR
# OPORPLAN_UPDATE_GOLDEN=1 writes the first table and the journal picture into the golden
# directory instead.
set -u
program=$1
src=$2
. "$src/common.sh"
make_work classroom
mkdir -p "$work/net"

station() {  # login, clock, switches...
  who=$1
  shift
  run_station "$work/$who" "$who" "$1" "$src/classroom/$who.script" "$@"
  echo "$code" >"$work/$who/rc"
}

station anna 2026-12-22T09:05:07.43 /VAR=17 &
station boris 2026-12-22T10:11:12.13 /VAR=17 &
station clara 2026-12-22T11:22:33.44 /var=17 &
wait
for who in anna boris clara; do
  [ "$(cat "$work/$who/rc")" = 0 ] || bad "$who: exit code $(cat "$work/$who/rc"): $(head -c 2000 "$work/$who/err.txt")"
  for shot in table1.png table2.png; do
    cmp -s "$work/anna/shots/$shot" "$work/$who/shots/$shot" || bad "$who: $shot differs from anna's"
  done
done

# The variant on the status line, the same picture for all three.
golden_picture "$work/anna/shots/table1.png" "$src/golden/classroom-table1.png" "the first table"

python3 - "$work/net/journal" <<'PY' || fail=1
import csv, os, sys
d = sys.argv[1]
header = ["Дата", "Время", "Ученик", "Станция", "Вариант", "Задача", "Метод", "Ошибок", "Неверных клеток",
          "Неверных количеств", "Состояние", "Секунд", "Стоимость плана", "Стоимость плана метода", "План метода", "Подсказок",
          "Логин", "Название задачи"]
nw, dp, total = "СЕВЕРО-ЗАПАД", "ДВОЙНОЕ ПРЕДПОЧТЕНИЕ", "ИТОГ"
# method, errors, wrong cells, wrong quantities, state, plan cost, method's plan cost, same plan
want = {
    "ANNA": [[nw, "0", "0", "0", "закончен", "5550", "5550", "да"],
             [dp, "0", "0", "0", "прекращен", "0", "3500", "нет"],
             [total, "0", "0", "0", "итог", "", "", ""]],
    "BORIS": [[nw, "2", "1", "1", "прерван", "0", "5550", "нет"],
              [dp, "0", "0", "0", "прерван", "0", "3500", "нет"],
              [total, "2", "1", "1", "итог", "", "", ""]],
    "CLARA": [[nw, "2", "2", "0", "прекращен", "0", "5550", "нет"],
              [dp, "0", "0", "0", "прерван", "0", "3500", "нет"],
              [total, "2", "2", "0", "итог", "", "", ""]],
}
ok = True
def fail(msg):
    global ok
    print("FAIL:", msg)
    ok = False
names = sorted(os.listdir(d))
if names != [n + ".csv" for n in sorted(want)]:
    fail("journal files %r" % names)
problems = set()
for name, records in want.items():
    raw = open(os.path.join(d, name + ".csv"), "rb").read()
    if raw.count(b"\r\n") != len(records) + 1 or raw.replace(b"\r\n", b"").count(b"\n"):
        fail(name + ": not one CR LF line per record")
    rows = list(csv.reader(raw.decode("utf-8").splitlines()))
    if rows[0] != header:
        fail(name + ": header %r" % rows[0])
    got = [[r[6], r[7], r[8], r[9], r[10], r[12], r[13], r[14]] for r in rows[1:]]
    if got != records:
        fail(name + ": records %r" % got)
    for r in rows[1:]:
        if r[2] != name or r[16] != name or r[4] != "17" or not r[3].endswith(tuple("/%d" % n for n in range(1, 4))):
            fail(name + ": name, variant or station in %r" % r)
        if r[5]:
            problems.add((r[6], r[5]))
    if int(rows[1][11]) < 75 and name == "ANNA":
        fail("ANNA: the seconds of the first exercise %r" % rows[1][11])
# Three students, the same two problems.
if len(problems) != 2:
    fail("problems %r" % problems)
sys.exit(0 if ok else 1)
PY

# What other stations may leave in journal/: a link out of it, a FIFO, a folder, a hand-edited
# file of the layout before logins with a formula for a name, a broken line and an unknown
# method; a file of another login with records under ANNA's that must not replace hers.
j="$work/net/journal"
ln -s /etc/passwd "$j/LINK.csv"
mkfifo "$j/FIFO.csv"
mkdir "$j/FOLDER.csv"
head -n 1 "$j/ANNA.csv" >"$j/DORA.csv"
printf '%s\r\n' '2026-12-22,09:00:00,"=SUM(1,2)",pc9,17,x,СЕВЕРО-ЗАПАД,3,1,2,закончен,60,5550,5550,да' \
  '2026-12-22,09:00:00,"DORA,pc9' '2026-12-22,09:00:00,DORA,pc9,17,x,ЗАПАД,1,1,0,закончен,1,1,1,да' >>"$j/DORA.csv"
printf '%s\r\n' '2026-12-22,23:00:00,ANNA,pc9,17,x,СЕВЕРО-ЗАПАД,9,9,0,закончен,1,1,1,да,0,ANNA' >"$j/ZZZ.csv"

teacher="$work/teacher"
run_station "$teacher" teacher 2026-12-22T12:00:00 "$src/classroom/teacher.script" /JOURNAL
[ "$code" -eq 0 ] || bad "teacher: exit code $code: $(head -c 2000 "$teacher/err.txt")"
golden_picture "$teacher/shots/journal.png" "$src/golden/classroom-journal.png" "the journal picture"

python3 - "$teacher/prog/SAVE/class-2026-12-22.csv" "$work/net/journal/ANNA.csv" <<'PY' || fail=1
import csv, sys
with open(sys.argv[2], encoding="utf-8", newline="") as f:
    anna_seconds = list(csv.reader(f))[3][11]
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    rows = list(csv.reader(f))
nw, dp, me, vg, mr, pt = ("СЕВЕРО-ЗАПАД", "ДВОЙНОЕ ПРЕДПОЧТЕНИЕ", "МИНИМАЛЬНЫЙ ЭЛЕМЕНТ", "АППРОКСИМАЦИЯ ФОГЕЛЯ",
                          "МЕТОД РАССЕЛА", "ПОТЕНЦИАЛЫ")
st = "РАСПРЕДЕЛИТЕЛЬНЫЙ МЕТОД"
head = ["Ученик", "Логин", "Вариант", "День"]
for m in [nw, dp, me, vg, mr, pt, st]:
    head += [w + " " + m for w in ["Ошибок", "Оценка", "Состояние", "Стоимость плана", "Подсказок"]]
head += ["Оценка за работу", "Секунд"]
none = ["", "", "", "", ""]
day = "2026-12-22"
# A stopped or broken-off exercise has no errors, mark or cost; an old record no hints.
want = [
    head,
    ["'=SUM(1,2)", "DORA", "17", day, "3", "3", "закончен", "5550", ""] + none * 6 + ["3", "60"],
    ["ANNA", "ANNA", "17", day, "0", "5", "закончен", "5550", "0", "", "", "прекращен", "", "0"] + none * 5 +
    ["", anna_seconds],
    ["BORIS", "BORIS", "17", day, "", "", "прерван", "", "0", "", "", "прерван", "", "0"] + none * 5 + ["", "0"],
    ["CLARA", "CLARA", "17", day, "", "", "прекращен", "", "0", "", "", "прерван", "", "0"] + none * 5 + ["", "0"],
]
if rows != want:
    print("FAIL: class.csv reads back as", rows)
    sys.exit(1)
PY

finish
