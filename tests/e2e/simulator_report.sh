#!/usr/bin/env bash
# The simulator's report page, rendered by a real browser without a window: it loads whole, holds
# a chart of each kind for both player policies, and its shot is a drawn page, not a blank one.
set -euo pipefail
vaults=$1 tool=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || fail "no chromium (scripts/test installs it)"

"$vaults" simulate --matches 300 --seed 5 --jobs 2 --data "$work/data" --report "$work/report.html" > "$work/sim.txt" ||
  fail "the simulation failed: $(cat "$work/sim.txt")"
page="$work/report.html"
[ -s "$page" ] || fail "no report written"
grep -q 'src=\|href=' "$page" && fail "the page reaches for something outside itself"
for policy in dealer random; do
  grep -q "Player policy: $policy" "$page" || fail "no section for the $policy policy"
done
for label in results margins "cash at stake 2000" "cash at stake 1250000" "undo spending"; do
  [ "$(grep -o "aria-label=\"[a-z]* $label\"" "$page" | wc -l)" -eq 2 ] || fail "not two charts of $label"
done
grep -q '95 % Wilson interval' "$page" || fail "no Wilson intervals"

flags=(--headless --disable-gpu --disable-background-networking --disable-component-update --disable-sync --no-first-run
       --user-data-dir="$work/profile" --window-size=1280,2400 --hide-scrollbars)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
# The DOM as the browser built it: every chart an SVG element of its own.
timeout 120 "$browser" "${flags[@]}" --dump-dom "file://$page" > "$work/dom.html" 2> "$work/dom.err" || fail "chromium could not load the page"
[ "$(grep -o '<svg' "$work/dom.html" | wc -l)" -eq 16 ] || fail "the browser built $(grep -o '<svg' "$work/dom.html" | wc -l) charts, not 16"
timeout 120 "$browser" "${flags[@]}" --screenshot="$work/report.png" "file://$page" > "$work/shot.err" 2>&1 || fail "chromium took no shot"
[ -s "$work/report.png" ] || fail "no screenshot"
# Drawn: the bars' colours are on the page, not only its background.
"$tool" colours "$work/report.png" 2e9e5b,d2453c,3d6fb6,8a8f98 200 || fail "the shot does not show the charts' colours"
echo ok
