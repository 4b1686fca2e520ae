# What the whole-program runs share, read with `. "$src/common.sh"` after `set -u`: a work
# directory of the run's own (kept when a check failed), the checks, the golden pictures and
# a program directory of a copy's own. $program is the program under test where there is one.
fail=0

# The work directory $work, named after the run; gone at the end unless a check failed.
make_work() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/oporplan-$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

bad() {
  echo "FAIL: $*"
  fail=1
}

check() {  # message, then a command that must succeed
  msg=$1
  shift
  if ! "$@"; then
    echo "FAIL: $msg"
    fail=1
  fi
}

# DIR/prog (the program's own directory: a copy keeps each run's files apart, with the font
# files beside it), DIR/temp and DIR/shots.
program_dir() {
  mkdir -p "$1/prog" "$1/temp" "$1/shots"
  cp "$program" "$1/prog/oporplan"
  cp "$(dirname "$program")"/*.VRL "$1/prog/" 2>/dev/null || true
}

# A station of the class: a program directory of its own in DIR, the program run headless
# without a mouse on the shared directory $work/net under LOGIN at CLOCK, playing SCRIPT
# with the switches; its pictures in DIR/shots, its console in DIR/out.txt and DIR/err.txt,
# its exit code in $code.
run_station() {  # dir, login, clock, script, switches...
  station_dir=$1 station_login=$2 station_clock=$3 station_input=$4
  shift 4
  program_dir "$station_dir"
  OPORPLAN_VIDEO=headless OPORPLAN_CLOCK="$station_clock" OPORPLAN_MOUSE=none OPORPLAN_NET_DIR="$work/net" \
    OPORPLAN_LOGIN="$station_login" OPORPLAN_INPUT="$station_input" OPORPLAN_SHOTS="$station_dir/shots" \
    TEMP="$station_dir/temp" TMP="$station_dir/temp" "$station_dir/prog/oporplan" "$@" \
    >"$station_dir/out.txt" 2>"$station_dir/err.txt"
  code=$?
}

# The picture SHOT must be GOLDEN; OPORPLAN_UPDATE_GOLDEN=1 writes it there instead.
golden_picture() {  # shot, golden, what the failure calls the picture
  if [ ! -s "$1" ]; then
    bad "$3 was not taken"
  elif [ "${OPORPLAN_UPDATE_GOLDEN:-}" = 1 ]; then
    cp "$1" "$2"
  elif ! cmp -s "$1" "$2"; then
    bad "$3 differs from $2"
  fi
}

# The end of the run: its exit code, the work files kept when a check failed.
finish() {
  if [ "$fail" -ne 0 ]; then
    echo "work files kept in $work"
    trap - EXIT
  fi
  exit "$fail"
}
