#!/usr/bin/env bash
# Installs the missing Debian packages, configures and builds what MODE needs. Safe to run again: it
# only does what changed, and prints one line for each stage that has work (packages, configure,
# build, assets). The whole output goes to the build folder's setup.log, shown only on a failure.
#   setup.sh play    the game and its assets (scripts/packages.txt)
#   setup.sh online  those and the ranking service
#   setup.sh [test]  everything: the tests, benchmarks and fuzz targets too (and scripts/packages-test.txt)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VAULTS_BUILD:-$root/build}"
mode=${1:-test}
# shellcheck source=scripts/packages.sh
. "$root/scripts/packages.sh"

lists=("$root/scripts/packages.txt")
case "$mode" in
  play) targets=(vaults vaults-assetgen) ;;
  online) targets=(vaults vaults-assetgen vaults-ranking) ;;
  test) targets=() lists+=("$root/scripts/packages-test.txt") ;;
  *) echo "setup: unknown mode '$mode' (play, online or test)" >&2; exit 2 ;;
esac

log="$build/setup.log"
tty=0
[ -t 1 ] && tty=1
begun=0
begin() {  # the first stage with work starts a fresh log
  [ "$begun" -eq 0 ] || return 0
  mkdir -p "$build"
  : > "$log"
  begun=1
}
failed() {
  echo "$1 failed; the whole output is in $log. Its end:" >&2
  tail -n 30 "$log" >&2
  exit 1
}

# stage LABEL COMMAND...: runs a build step into the log. The label shows once the step finds work,
# with the build's percentage on a terminal; a step with nothing to do prints nothing.
stage() {
  local label=$1
  shift
  begin
  echo "\$ $*" >> "$log"
  "$@" 2>&1 | tee -a "$log" | awk -v label="$label" -v tty="$tty" '
    /(Building|Linking|Generating|Drawing|Re-running|Configuring|Scanning)/ { work = 1 }
    {
      pct = -1
      if (match($0, /^\[ *[0-9]+%\]/)) pct = substr($0, RSTART + 1, RLENGTH - 3) + 0
      else if (match($0, /^\[[0-9]+\/[0-9]+\]/)) { split(substr($0, RSTART + 1, RLENGTH - 2), n, "/"); if (n[2] > 0) pct = int(100 * n[1] / n[2]) }
    }
    work && !shown { shown = 1; if (tty) printf "%s", label; else print label; fflush() }
    work && tty && pct >= 0 && pct != last { printf "\r\033[K%s %d%%", label, pct; last = pct; fflush() }
    END { if (shown && tty) printf "\n" }
  ' || failed "$label"
}

mapfile -t missing < <(missing_packages "${lists[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  begin
  echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
  packages_log=$log install_packages "${missing[@]}" || failed "Installing the packages"
fi

config=()
if [ ! -f "$build/CMakeCache.txt" ]; then
  # Ninja's build that has nothing to do takes a few milliseconds; make's a second.
  [ -n "${CMAKE_GENERATOR:-}" ] || ! command -v ninja > /dev/null || config+=(-G Ninja)
  config+=(-DCMAKE_BUILD_TYPE=Release)
  [ "$mode" = test ] && config+=(-DVAULTS_TESTS=ON) || config+=(-DVAULTS_TESTS=OFF)
elif [ "$mode" = test ] && grep -q '^VAULTS_TESTS:BOOL=OFF$' "$build/CMakeCache.txt"; then
  config+=(-DVAULTS_TESTS=ON)  # a build made for playing gains the suites
fi
if [ ${#config[@]} -gt 0 ]; then
  begin
  echo "Configuring the build in $build"
  echo "\$ cmake -S $root -B $build ${config[*]}" >> "$log"
  cmake -S "$root" -B "$build" "${config[@]}" >> "$log" 2>&1 || failed "Configuring"
fi

if [ "$mode" = test ]; then
  stage "Building the game, its tools and tests" cmake --build "$build" --parallel "$(nproc)"
else
  stage "Building the game" cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
  stage "Drawing the cards and synthesising the sounds" cmake --build "$build" --target assets
fi
