#!/bin/sh
# Installs the build into a temporary prefix and runs the installed program from PATH, from
# another working directory, with HOME in a temporary directory: the user's files go to the
# user's data directory, the font and help files come from share/oporplan/, the teacher's
# settings from etc/oporplan/, and nothing is written under the prefix.
# Usage: run_installed.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
. "$src/common.sh"
make_work installed

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1 || { cat "$work/install.txt"; exit 1; }
(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/files.txt"
check "installed files differ from packaging/files.txt: $(diff "$src/../../packaging/files.txt" "$work/files.txt")" \
  cmp -s "$src/../../packaging/files.txt" "$work/files.txt"
# The manual page holds the README's tables: every switch, setting, file and exit code is
# an entry of its own there.
man=$prefix/share/man/man1/oporplan.1.gz
gzip -dc "$man" | LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l - 2>/dev/null | col -b >"$work/man.txt"
# A program in /usr/bin has its page in section 1; each "see SECTION" names one the page
# has; its use starts from the installed program.
check "the manual page is not in section 1" sh -c "gzip -dc '$man' | grep -q '^\.TH OPORPLAN 1 '"
for ref in $(grep -o 'see [A-Z][A-Z]*' "$work/man.txt" | sed 's/^see //' | sort -u); do
  check "the manual page refers to $ref, which it lacks" grep -q "^$ref" "$work/man.txt"
done
check "the manual page's use starts with make run" \
  sh -c "! awk '/^USAGE/ { on = 1; next } on && NF { print; exit }' '$work/man.txt' | grep -q '^ *make run'"
for section in "Command line" "Environment settings" "Files" "Exit codes"; do
  # The first cell of each row under a table's heading row, without the code marks.
  awk -v want="## $section" '
    /^## / { on = ($0 == want); rows = 0; next }
    on && /^\|/ { if (++rows > 2) { split($0, c, "|"); t = c[2]; gsub(/`/, "", t); gsub(/^ +| +$/, "", t); print t } next }
    { rows = 0 }' "$src/../../README.md" >"$work/cells.txt"
  check "README section $section has no table" test -s "$work/cells.txt"
  while IFS= read -r cell; do
    awk -v cell="$cell" 'index($0, "       " cell) == 1 { rest = substr($0, 8 + length(cell), 1); if (rest == "" || rest == " ") found = 1 }
      END { exit !found }' "$work/man.txt" || { echo "FAIL: the manual page has no entry '$cell'"; fail=1; }
  done <"$work/cells.txt"
done
warnings=$(gzip -dc "$man" | LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l - 2>&1 >/dev/null)
check "manual page warnings: $warnings" test -z "$warnings"
# GNU options from PATH.
PATH="$prefix/bin:$PATH" oporplan --help >"$work/help.txt" 2>&1
code=$?
check "--help: exit code $code, want 0" test "$code" -eq 0
check "--help lacks /XMS-" grep -q '^  /XMS-$' "$work/help.txt"
for method in north-west double-preference minimal-element potentials; do
  check "--help does not name $method" grep -q -- "$method" "$work/help.txt"
done
PATH="$prefix/bin:$PATH" oporplan --bogus >"$work/bogus.txt" 2>&1
code=$?
check "--bogus: exit code $code, want 2" test "$code" -eq 2
check "--bogus: no pointer to --help" grep -qF "Try 'oporplan --help'" "$work/bogus.txt"

mkdir -p "$prefix/etc/oporplan"
printf '[Trainer]\r\nScreenLockCode=class code\r\n' >"$prefix/etc/oporplan/OPORPLAN.INI"
snapshot() { (cd "$prefix" && find . -printf '%p %s %m %T@\n' | LC_ALL=C sort); }
snapshot >"$work/before.txt"

mkdir -p "$work/elsewhere" "$work/home" "$work/temp"
run() {  # name, script, then env assignments and switches
  name=$1
  script=$2
  shift 2
  mkdir -p "$work/$name"
  (cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$work/home" PATH="$prefix/bin:$PATH" \
    OPORPLAN_VIDEO=headless OPORPLAN_CLOCK=2026-12-22T09:05:07.43 OPORPLAN_MOUSE=present \
    OPORPLAN_INPUT="$script" OPORPLAN_SHOTS="$work/$name" TEMP="$work/temp" TMP="$work/temp" \
    "$@" >"$work/$name/out.txt" 2>"$work/$name/err.txt")
  code=$?
  check "$name: exit code $code, want 0 ($(head -c 2000 "$work/$name/err.txt"))" test "$code" -eq 0
}

# A whole run of both exercises at 640x480: the configuration lands in ~/.local/share.
data=$work/home/.local/share/oporplan
run both "$src/both_exercises.script" oporplan /VGA /HI
check "both: the table differs from golden/table-640x480.png" \
  cmp -s "$work/both/table.png" "$src/golden/table-640x480.png"
check "both: no summary picture" test -s "$work/both/summary.png"
for line in "Сохраняю файл инициализации... Ok!" "Программа завершена нормально. Код завершения : 0."; do
  check "both: console line '$line'" grep -qF "$line" "$work/both/out.txt"
done
check "both: configuration $data/SAVE/standard.ini" grep -q '^\[' "$data/SAVE/standard.ini"
check "both: the data directory is private" test "$(stat -c %a "$data")" = 700

# XDG_DATA_HOME wins over HOME. The dialogs' font there is font file 3, which only the
# installed share/oporplan/ has; the screen lock opens with the code of etc/oporplan/.
xdg=$work/xdg
mkdir -p "$xdg/oporplan/SAVE"
printf '[Шрифты]\r\nШрифт диалогов(сообщений)=3\r\n' | iconv -f UTF-8 -t CP866 >"$xdg/oporplan/SAVE/standard.ini"
run lock "$src/lock_and_greeting.script" XDG_DATA_HOME="$xdg" oporplan /VGA /HI
check "lock: no error log in $xdg/oporplan" test ! -e "$xdg/oporplan/OPORPLAN.err"
# The same from a build-folder copy with and without the font files beside it.
for kind in fonts nofonts; do
  mkdir -p "$work/prog-$kind/SAVE"
  cp "$build/oporplan" "$work/prog-$kind/"
  [ "$kind" = fonts ] && cp "$build"/*.VRL "$work/prog-$kind/"
  cp "$xdg/oporplan/SAVE/standard.ini" "$work/prog-$kind/SAVE/"
  cp "$prefix/etc/oporplan/OPORPLAN.INI" "$work/prog-$kind/"
  run "lock-$kind" "$src/lock_and_greeting.script" "$work/prog-$kind/oporplan" /VGA /HI
done
check "lock: the greeting differs from the build folder's with font files" \
  cmp -s "$work/lock/greeting.png" "$work/lock-fonts/greeting.png"
check "lock: the greeting is the same without font files, so the test shows nothing" \
  test -n "$(cmp "$work/lock/greeting.png" "$work/lock-nofonts/greeting.png" 2>&1)"

# The help file comes from share/oporplan/ as the font files do: F1 shows the same window as
# in a build-folder copy with the help file beside it, and not the greeting of one without.
run help "$src/help_window.script" oporplan /VGA /HI
for kind in help nohelp; do
  mkdir -p "$work/prog-$kind"
  cp "$build/oporplan" "$build"/*.VRL "$work/prog-$kind/"
  [ "$kind" = help ] && cp "$build/OPORPLAN.HLP" "$work/prog-$kind/"
  run "help-$kind" "$src/help_window.script" "$work/prog-$kind/oporplan" /VGA /HI
done
check "help: the installed help window differs from the build folder's" \
  cmp -s "$work/help/help.png" "$work/help-help/help.png"
check "help: the same without a help file, so the test shows nothing" \
  test -n "$(cmp "$work/help/help.png" "$work/help-nohelp/help.png" 2>&1)"

# Without a home there is nowhere for the user's files: said on standard error, exit code 1.
(cd "$work/elsewhere" && env -u XDG_DATA_HOME -u HOME PATH="$prefix/bin:$PATH" OPORPLAN_VIDEO=headless \
  oporplan >"$work/nohome.txt" 2>&1)
code=$?
check "no home: exit code $code, want 1" test "$code" -eq 1
check "no home: $(cat "$work/nohome.txt")" grep -qF "no directory for the user's files" "$work/nohome.txt"

snapshot >"$work/after.txt"
check "written under the prefix: $(diff "$work/before.txt" "$work/after.txt")" \
  cmp -s "$work/before.txt" "$work/after.txt"
check "written in the working directory: $(ls -A "$work/elsewhere")" test -z "$(ls -A "$work/elsewhere")"

finish
