#!/bin/sh
# Builds the browser version beside the native build and plays one of its tests in headless
# Chromium: web_both_exercises.py (the scripts of the headless runs through ?input=) or
# web_scorm.py (the SCORM package in a test learning platform). Exit 77 (skipped) without the
# web toolchain or Chromium.
# Usage: run_web.sh NATIVE_BUILD_DIR SOURCE_DIR PLAY.py [ARGS...]
set -u
native=$1
src=$2
play=$3
shift 3
root=$(cd "$src/../.." && pwd)
chromium=$(command -v chromium || true)
if [ -z "$chromium" ]; then
  echo "SKIP: no chromium (tools/install-deps installs it)"
  exit 77
fi
if ! command -v emcmake >/dev/null 2>&1; then
  echo "SKIP: no emcmake: Debian's emscripten package (tools/install-deps installs it)"
  exit 77
fi
log="$native/${play%.py}-build.log"
"$root/tools/build-web" "$native" "$native/web" 4 >"$log" 2>&1 || {
  echo "FAIL: the browser version does not build:"
  tail -40 "$log"
  exit 1
}
exec python3 "$src/$play" "$native/web" "$src" "$chromium" "$@"
