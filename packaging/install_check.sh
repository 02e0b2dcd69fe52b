#!/usr/bin/env bash
# Installs into a scratch root, runs the installed game from elsewhere, validates the desktop
# files, and makes the .deb.
set -euo pipefail
build=$1 work=$2 appid=$3
rm -rf "$work" && mkdir -p "$work/elsewhere"
fail() { echo "install check: $*"; exit 1; }
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr > "$work/install.txt"
usr="$root/usr"

for f in bin/vaults share/vaults/manifest.txt share/vaults/Sprites/Deck/card_0.png share/vaults/Fonts/DejaVuSans.ttf \
         "share/applications/$appid.desktop" "share/metainfo/$appid.metainfo.xml" share/man/man6/vaults.6.gz; do
  [ -s "$usr/$f" ] || fail "$f is not installed"
done
for size in 16 22 24 32 48 64 128 256 512; do
  [ -s "$usr/share/icons/hicolor/${size}x${size}/apps/$appid.png" ] || fail "no ${size}x${size} icon"
done
[ ! -e "$usr/share/vaults/AppIcons" ] || fail "the desktop icons are also inside share/vaults"
desktop-file-validate "$usr/share/applications/$appid.desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$usr/share/metainfo/$appid.metainfo.xml" > "$work/appstream.txt" 2>&1 \
  || { cat "$work/appstream.txt"; fail "the metainfo does not validate"; }
if command -v man > /dev/null; then man -l "$usr/share/man/man6/vaults.6.gz" > /dev/null 2>&1 || fail "the man page does not format"; fi

# The installed game, started from another folder, finds its own assets and reaches the menu.
cat > "$work/check.script" <<'SCRIPT'
wait 4
expect-label HeaderCash 5K
quit
SCRIPT
status=0
(cd "$work/elsewhere" && env -u VAULTS_ASSETS -u VAULTS_SETTINGS -u VAULTS_DATA "$usr/bin/vaults" --headless \
   --data "$work/data" --script "$work/check.script") > "$work/run.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/run.txt"; fail "the installed game failed its script (exit $status)"; }
[ "$(wc -l < "$work/run.txt")" -eq 1 ] || { cat "$work/run.txt"; fail "the installed game printed more than where its log is"; }
grep -qx "Assets: $usr/share/vaults" "$work/data/vaults.log" || fail "the installed game did not use its own share/vaults"
if grep -q "Missing image resource" "$work/data/vaults.log"; then fail "the installed game misses images"; fi

# The package: the same tree, with the libraries it needs as dependencies.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/deb" > "$work/cpack.txt" 2>&1) \
  || { cat "$work/cpack.txt"; fail "cpack could not make the package"; }
deb=$(ls "$work"/deb/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf libsdl2-mixer libsqlite3 libhiredis libssl3 libnotify; do
  grep -q "$lib" <<< "$depends" || fail "the package does not depend on $lib ($depends)"
done
dpkg-deb -c "$deb" > "$work/contents.txt"
grep -q "./usr/bin/vaults$" "$work/contents.txt" || fail "the package has no /usr/bin/vaults"
grep -q "./usr/share/vaults/manifest.txt$" "$work/contents.txt" || fail "the package has no assets"
if grep -q "vaults-ranking" "$work/contents.txt"; then fail "the game's package carries the ranking service"; fi
echo "install check passed: $(basename "$deb")"
