#!/bin/sh
# The teacher's view of a class over three days: two logins who typed one name, a login
# that changed its name, every method, stopped and broken-off exercises, files of the
# layouts before hints and before logins. Pictures golden for the view of today, the day
# before, all days, a student's history and the chart by errors and by marks; the chart's
# PNG file golden too; the class table read back by python's csv module with ',' and, with
# CsvSeparator=; in the teacher's OPORPLAN.INI, with ';' and a BOM, to the same rows.
# Usage: run_classview.sh PROGRAM SOURCE_DIR
# OPORPLAN_UPDATE_GOLDEN=1 writes the pictures into the golden directory instead.
set -u
program=$1
src=$2
. "$src/common.sh"
make_work classview
mkdir -p "$work/net/journal"

python3 - "$work/net/journal" <<'PY'
import os, sys
d = sys.argv[1]
head = ["Дата", "Время", "Ученик", "Станция", "Вариант", "Задача", "Метод", "Ошибок", "Неверных клеток",
        "Неверных количеств", "Состояние", "Секунд", "Стоимость плана", "Стоимость плана метода", "План метода",
        "Подсказок", "Логин"]
nw, dp, me, pt, total = "СЕВЕРО-ЗАПАД", "ДВОЙНОЕ ПРЕДПОЧТЕНИЕ", "МИНИМАЛЬНЫЙ ЭЛЕМЕНТ", "ПОТЕНЦИАЛЫ", "ИТОГ"
problem = "6x5 C:16735/73875/51147/51747/23511/75846 A:50/350/250/100/100/150 B:450/200/150/50/150"
def rec(day, time, name, variant, method, errors, state, cost, hints, login, columns=17):
    r = [day, time, name, "pc1/1", variant, problem if method != total else "", method, str(errors), "0",
         str(errors), state, "60", "" if method == total else str(cost), "" if method == total else "4850",
         "" if method == total else "нет", str(hints), login]
    return ",".join(r[:columns]) + "\r\n"
def write(login, records, header=17):
    with open(os.path.join(d, login + ".csv"), "w", encoding="utf-8", newline="") as f:
        f.write(",".join(head[:header]) + "\r\n" + "".join(records))
days = ["2026-12-20", "2026-12-21", "2026-12-22"]
fin, stop, ended, summ = "закончен", "прекращен", "прерван", "итог"
# Two logins, one name; every method on the last day.
for n, login in enumerate(["IVANOV1", "IVANOV2"]):
    rs = []
    for k, day in enumerate(days):
        rs += [rec(day, "09:0%d:00" % n, "Иванов Иван", "7", nw, k + n, fin, 5000 + k, 0, login),
               rec(day, "09:1%d:00" % n, "Иванов Иван", "7", dp, n, fin, 4000, 1, login),
               rec(day, "09:2%d:00" % n, "Иванов Иван", "7", me, 2 * n + k, fin, 3900, 0, login),
               rec(day, "09:3%d:00" % n, "Иванов Иван", "7", pt, 1, fin, 3500, 2, login),
               rec(day, "09:4%d:00" % n, "Иванов Иван", "7", total, 3 + k, summ, 0, 3, login)]
    write(login, rs)
# A login with two names, a stopped and a broken-off exercise.
write("PETROV", [rec(days[0], "10:00:00", "Петров", "8", nw, 4, fin, 5100, 1, "PETROV"),
                 rec(days[1], "10:00:00", "Петров", "8", nw, 0, stop, 0, 0, "PETROV"),
                 rec(days[2], "10:00:00", "Петров Пётр", "8", nw, 6, fin, 5200, 0, "PETROV"),
                 rec(days[2], "10:05:00", "Петров Пётр", "8", dp, 0, ended, 0, 0, "PETROV")])
# Before logins were recorded (the file's name is the login), and before hints.
write("SIDOROVA", [rec(days[2], "11:00:00", "Сидорова", "9", nw, 1, fin, 5300, 0, "", 16),
                   rec(days[2], "11:05:00", "Сидорова", "9", dp, 3, fin, 4100, 0, "", 16)], 16)
write("KUZNETSOV", [rec(days[1], "12:00:00", "Кузнецов", "", nw, 2, fin, 5400, 0, "", 15)], 15)
PY

# The keys: the viewer draws a line a poll while commands come, the waits let it finish.
settle() { i=0; while [ $i -lt 12 ]; do echo "wait 1"; i=$((i + 1)); done; }
{
  settle; echo "shot view.png"
  echo "key F2"; echo "key Enter"
  echo "key F3"; settle; echo "shot day.png"
  echo "key F6"; settle; echo "shot all.png"
  echo "key Down x4"; echo "key Enter"; settle; echo "shot history.png"; echo "key Esc"
  echo "key F7"; settle; echo "shot chart.png"
  echo "key F2"; echo "key Enter"
  echo "key Tab"; settle; echo "shot marks.png"; echo "key Esc"
  echo "key F2"; echo "key Enter"
  echo "key Esc"
} >"$work/teacher.script"
printf 'key F2\nkey Enter\nkey Esc\n' >"$work/semicolon.script"

teacher() {  # name, script
  run_station "$work/$1" teacher 2026-12-22T15:00:00 "$2" /JOURNAL
  [ "$code" -eq 0 ] || bad "$1: exit code $code: $(head -c 2000 "$work/$1/err.txt")"
}

teacher comma "$work/teacher.script"
for shot in view day all history chart marks; do
  golden_picture "$work/comma/shots/$shot.png" "$src/golden/classview-$shot.png" "the picture $shot.png"
done
# The chart's file is the screen as the chart showed it (written by F2 in the chart).
golden_picture "$work/comma/prog/SAVE/class.png" "$src/golden/classview-chart-file.png" "SAVE/class.png"

printf '[Trainer]\r\nCsvSeparator=;\r\nMarks=5:1,4:3,3:6\r\n' >"$work/net/OPORPLAN.INI"
teacher semicolon "$work/semicolon.script"

python3 - "$work/comma/prog/SAVE" "$work/semicolon/prog/SAVE" <<'PY' || fail=1
import csv, os, sys
comma, semi = sys.argv[1], sys.argv[2]
def read(path, sep, bom):
    raw = open(path, "rb").read()
    if raw.startswith(b"\xef\xbb\xbf") != bom:
        sys.exit("FAIL: %s %s a BOM" % (path, "lacks" if bom else "has"))
    with open(path, encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f, delimiter=sep))
methods = ["СЕВЕРО-ЗАПАД", "ДВОЙНОЕ ПРЕДПОЧТЕНИЕ", "МИНИМАЛЬНЫЙ ЭЛЕМЕНТ", "АППРОКСИМАЦИЯ ФОГЕЛЯ", "МЕТОД РАССЕЛА",
           "ПОТЕНЦИАЛЫ", "РАСПРЕДЕЛИТЕЛЬНЫЙ МЕТОД"]
head = ["Ученик", "Логин", "Вариант", "День"]
for m in methods:
    head += [w + " " + m for w in ["Ошибок", "Оценка", "Состояние", "Стоимость плана", "Подсказок"]]
head += ["Оценка за работу", "Секунд"]
fin, ended = "закончен", "прерван"
def mark(errors, scale):
    if errors is None:
        return ""
    for m, most in scale:
        if errors <= most:
            return str(m)
    return "2"
def line(scale, name, login, variant, groups, seconds):
    # groups: per method (errors or None, state, cost, hints) or None for a method not run
    row, total = [name, login, variant, "2026-12-22"], 0
    for g in list(groups) + [None] * (len(methods) - len(groups)):
        if g is None:
            row += [""] * 5
            continue
        errors, state, cost, hints = g
        row += ["" if errors is None else str(errors), mark(errors, scale), state, cost, hints]
        total = None if errors is None or total is None else total + errors
    return row + [mark(total, scale), seconds]
def today(scale):
    return [head,
        line(scale, "Иванов Иван", "IVANOV1", "7", [(2, fin, "5002", "0"), (0, fin, "4000", "1"),
                                                    (2, fin, "3900", "0"), None, None, (1, fin, "3500", "2")], "60"),
        line(scale, "Иванов Иван", "IVANOV2", "7", [(3, fin, "5002", "0"), (1, fin, "4000", "1"),
                                                    (4, fin, "3900", "0"), None, None, (1, fin, "3500", "2")], "60"),
        line(scale, "Петров Пётр", "PETROV", "8", [(6, fin, "5200", "0"), (None, ended, "", "0"), None, None, None, None],
             "120"),
        line(scale, "Сидорова", "SIDOROVA", "9", [(1, fin, "5300", "0"), (3, fin, "4100", "0"), None, None, None, None],
             "120"),
    ]
want_today = today([(5, 0), (4, 2), (3, 5)])
got = read(os.path.join(comma, "class-2026-12-22.csv"), ",", False)
if got != want_today:
    sys.exit("FAIL: class-2026-12-22.csv with ',' reads back as %r" % got)
# All days: KUZNETSOV of the day before joins; each method's latest record of any day.
got = read(os.path.join(comma, "class.csv"), ",", False)
if [r[1] for r in got[1:]] != ["IVANOV1", "IVANOV2", "KUZNETSOV", "PETROV", "SIDOROVA"]:
    sys.exit("FAIL: class.csv of all days has the lines %r" % [r[1] for r in got[1:]])
# ';' and a BOM, and the teacher's own marks (5:1,4:3,3:6).
want_semi = today([(5, 1), (4, 3), (3, 6)])
got = read(os.path.join(semi, "class-2026-12-22.csv"), ";", True)
if got != want_semi:
    sys.exit("FAIL: class-2026-12-22.csv with ';' reads back as %r\nwant %r" % (got, want_semi))
PY

finish
