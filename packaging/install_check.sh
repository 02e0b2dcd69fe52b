#!/usr/bin/env bash
# Installs into a scratch root, runs the installed game from elsewhere, validates the desktop
# files and the man page, and makes the .deb that lintian must pass.
set -euo pipefail
build=$1 work=$2 appid=$3
rm -rf "$work" && mkdir -p "$work/elsewhere"
fail() { echo "install check: $*"; exit 1; }
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr > "$work/install.txt"
usr="$root/usr"

for f in games/vaults share/games/vaults/manifest.txt share/games/vaults/Sprites/Deck/card_0.png \
         "share/applications/$appid.desktop" "share/metainfo/$appid.metainfo.xml" share/man/man6/vaults.6.gz \
         share/doc/vaults/copyright share/doc/vaults/changelog.gz; do
  [ -s "$usr/$f" ] || fail "$f is not installed"
done
for size in 16 22 24 32 48 64 128 256 512; do
  [ -s "$usr/share/icons/hicolor/${size}x${size}/apps/$appid.png" ] || fail "no ${size}x${size} icon"
done
[ ! -e "$usr/share/games/vaults/AppIcons" ] || fail "the desktop icons are also inside share/games/vaults"
file "$usr/games/vaults" | grep -q ", stripped" || fail "the installed binary is not stripped"
desktop-file-validate "$usr/share/applications/$appid.desktop" || fail "the desktop entry does not validate"
appstreamcli validate --pedantic --no-net "$usr/share/metainfo/$appid.metainfo.xml" > "$work/appstream.txt" 2>&1 \
  || { cat "$work/appstream.txt"; fail "the metainfo does not validate"; }
grep -q "^StartupWMClass=$appid$" "$usr/share/applications/$appid.desktop" || fail "the window class is not $appid"
if command -v man > /dev/null; then
  man -l "$usr/share/man/man6/vaults.6.gz" > "$work/man.txt" 2> /dev/null || fail "the man page does not format"
  # Every flag the game's help names is in the man page.
  for flag in $("$usr/games/vaults" --help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -q -- "$flag" "$work/man.txt" || fail "the man page does not name $flag"
  done
fi

# The installed game, started from another folder, finds its own assets and reaches the menu.
cat > "$work/check.script" <<'SCRIPT'
wait 4
expect-label HeaderCash 5K
quit
SCRIPT
status=0
(cd "$work/elsewhere" && env -u VAULTS_ASSETS -u VAULTS_SETTINGS -u VAULTS_DATA "$usr/games/vaults" --headless \
   --data "$work/data" --script "$work/check.script") > "$work/run.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/run.txt"; fail "the installed game failed its script (exit $status)"; }
[ "$(wc -l < "$work/run.txt")" -eq 1 ] || { cat "$work/run.txt"; fail "the installed game printed more than where its log is"; }
grep -qx "Assets: $usr/share/games/vaults" "$work/data/vaults.log" || fail "the installed game did not use its own share/games/vaults"
if grep -q "Missing image resource" "$work/data/vaults.log"; then fail "the installed game misses images"; fi

# The package: the same tree, with the libraries it needs as dependencies.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/deb" > "$work/cpack.txt" 2>&1) \
  || { cat "$work/cpack.txt"; fail "cpack could not make the package"; }
deb=$(ls "$work"/deb/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
# The fonts are Debian's unless the build bundles them.
fonts=fonts-dejavu-core
[ ! -e "$usr/share/games/vaults/Fonts/DejaVuSans.ttf" ] || fonts=libsdl2-ttf
for lib in libsdl2-2.0-0 libsdl2-ttf libsdl2-mixer libsqlite3 libhiredis libssl3 libnotify "$fonts"; do
  grep -q "$lib" <<< "$depends" || fail "the package does not depend on $lib ($depends)"
done
dpkg-deb -c "$deb" > "$work/contents.txt"
grep -q "./usr/games/vaults$" "$work/contents.txt" || fail "the package has no /usr/games/vaults"
grep -q "./usr/share/games/vaults/manifest.txt$" "$work/contents.txt" || fail "the package has no assets"
if grep -q "vaults-ranking" "$work/contents.txt"; then fail "the game's package carries the ranking service"; fi
if command -v lintian > /dev/null; then
  # Errors and warnings fail; information tags (the texts' own spellings among them) do not.
  lintian --tag-display-limit 0 "$deb" > "$work/lintian.txt" 2>&1 || true
  if grep -E "^[EW]: " "$work/lintian.txt"; then fail "lintian finds errors or warnings in the package"; fi
fi
# The package is held to a size; a build with debugging or without optimisation is not.
max_deb=1891076
deb_size=$(stat -c %s "$deb")
installed=$(dpkg-deb -f "$deb" Installed-Size)
if grep -qx "CMAKE_BUILD_TYPE:STRING=Release" "$build/CMakeCache.txt"; then
  [ "$deb_size" -le "$max_deb" ] || fail "the package is $deb_size bytes, more than $max_deb"
fi
echo "install check passed: $(basename "$deb"), $deb_size bytes, $installed KiB installed"
