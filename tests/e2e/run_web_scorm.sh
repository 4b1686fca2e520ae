#!/bin/sh
# Builds the browser version beside the native build, makes its SCORM package and plays it
# in a test learning platform in headless Chromium (web_scorm.py). Exit 77 (skipped) without
# the web toolchain or Chromium.
# Usage: run_web_scorm.sh NATIVE_BUILD_DIR SOURCE_DIR
set -u
native=$1
src=$2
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
"$root/tools/build-web" "$native" "$native/web" 4 >"$native/web-scorm-build.log" 2>&1 || {
  echo "FAIL: the browser version does not build:"
  tail -40 "$native/web-scorm-build.log"
  exit 1
}
exec python3 "$src/web_scorm.py" "$native/web" "$src" "$chromium" \
  "$src/lms/node_modules/scorm-again/dist/scorm12.js"
