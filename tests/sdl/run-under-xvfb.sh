#!/bin/sh
# Runs the SDL backend tests on a real X11 window inside Xvfb (ctest runs them offscreen).
# Usage: tests/sdl/run-under-xvfb.sh BUILD_DIR [gtest arguments...]
set -eu
build=${1:?usage: $0 BUILD_DIR [gtest arguments...]}
shift
exec env VAULTS_TEST_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24" "$build/test_sdl" "$@"
