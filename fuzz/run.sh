#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in a build directory of their
# own and runs them.
#   run.sh smoke BUILD    each target over its seeds and kept crash inputs, then a short
#                         run from a fixed seed (what make test does)
#   run.sh long BUILD [S] every target for S seconds (default 600), all at once (make fuzz)
# A crash input lands in BUILD/crashes/; once fixed it is kept in fuzz/regress/<target>/.
set -euo pipefail
mode=${1:?mode}
build=${2:?build directory}
seconds=${3:-600}
here="$(cd "$(dirname "$0")" && pwd)"
src="$(dirname "$here")"
targets=(ini keyfile script netmsg help journal)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, fuzz targets skipped (tools/install-deps installs it)"
  exit 77
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  echo "fuzz: clang cannot link libFuzzer (libclang-rt-14-dev missing?), fuzz targets skipped"
  exit 77
fi

mkdir -p "$build"
exec 9>"$build/.lock"
flock 9  # make test and make test SANITIZE=1 may meet here
if [ ! -f "$build/build.ninja" ]; then
  env -u CI CXX=clang++ cmake -S "$src" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOPORPLAN_SANITIZE=ON -DOPORPLAN_FUZZ=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
fi
env -u CI cmake --build "$build" --target fuzz_all -j "${FUZZ_JOBS:-$(nproc)}" | tail -n 1

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/crashes" "$build/logs"

inputs() {  # the kept inputs of a target: seeds and former crashes
  local t=$1
  for d in "$here/corpus/$t" "$here/regress/$t"; do [ -d "$d" ] && echo "$d"; done
}

flags() {  # per target
  case $1 in
    keyfile) echo "-max_len=65600" ;;
    help) echo "-max_len=16384" ;;
    script) echo "-dict=$here/script.dict" ;;
    *) echo "" ;;
  esac
}

status=0
case $mode in
  smoke)
    for t in "${targets[@]}"; do
      bin="$build/fuzz/fuzz_$t"
      work="$build/smoke/$t"
      rm -rf "$work" && mkdir -p "$work"
      # shellcheck disable=SC2046
      if ! "$bin" -runs=0 -timeout=60 $(flags "$t") $(inputs "$t") >"$build/logs/$t-kept.log" 2>&1; then
        echo "fuzz_$t: a kept input fails, see $build/logs/$t-kept.log"
        tail -n 30 "$build/logs/$t-kept.log"
        status=1
        continue
      fi
      # shellcheck disable=SC2046
      if ! "$bin" -seed=1 -runs=1000 -timeout=60 -artifact_prefix="$build/crashes/$t-" \
          $(flags "$t") "$work" $(inputs "$t") >"$build/logs/$t-smoke.log" 2>&1; then
        echo "fuzz_$t: the short run found a fault, see $build/logs/$t-smoke.log"
        tail -n 30 "$build/logs/$t-smoke.log"
        status=1
        continue
      fi
      echo "fuzz_$t: kept inputs and 1000 runs passed"
    done
    ;;
  long)
    pids=()
    for t in "${targets[@]}"; do
      mkdir -p "$build/corpus/$t"
      # shellcheck disable=SC2046
      "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
        -artifact_prefix="$build/crashes/$t-" $(flags "$t") \
        "$build/corpus/$t" $(inputs "$t") >"$build/logs/$t-long.log" 2>&1 &
      pids+=($!)
    done
    for i in "${!targets[@]}"; do
      t=${targets[$i]}
      if wait "${pids[$i]}"; then
        echo "fuzz_$t: $seconds s, $(grep -o 'cov: [0-9]*' "$build/logs/$t-long.log" | tail -n 1), no fault"
      else
        echo "fuzz_$t: fault found, see $build/logs/$t-long.log and $build/crashes/"
        status=1
      fi
    done
    ;;
  *)
    echo "run.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
exit $status
