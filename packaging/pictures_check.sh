#!/usr/bin/env bash
# Every picture of this build's assets against the same picture from the generator at REF, both
# decoded at the sizes it is shown (as the renderer scales: linear): each within MIN_DB of PSNR.
# pictures_check.sh SOURCE_DIR ASSETS_DIR WORK_DIR [REF]
set -euo pipefail
src=$(realpath "$1") assets=$(realpath "$2") work=$(realpath -m "$3") ref=${4:-4f12888}  # the assets before they were made smaller
min_db=40
fail() { echo "pictures check: $*"; exit 1; }
mkdir -p "$work"
refsrc="$work/src-$ref" refbuild="$work/build-$ref"
if [ ! -s "$work/assets-$ref/manifest.txt" ]; then
  rm -rf "$refsrc" && mkdir -p "$refsrc"
  git -C "$src" archive "$ref" tools/assetgen | tar -x -C "$refsrc" \
    || fail "cannot read the generator at $ref"
  # Only the generator: a small project around its folder.
  cat > "$refsrc/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(VaultsReferenceAssets LANGUAGES C CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 IMPORTED_TARGET sdl2 SDL2_image SDL2_ttf SDL2_mixer libpng)
set(VAULTS_ASSETS_DIR "$work/assets-$ref")
set(VAULTS_APP_ID org.vaults.vaults)
add_subdirectory(tools/assetgen)
CMAKE
  cmake -S "$refsrc" -B "$refbuild" -DCMAKE_BUILD_TYPE=Release > "$work/ref-build.txt" 2>&1 \
    && cmake --build "$refbuild" --parallel 4 --target assets >> "$work/ref-build.txt" 2>&1 \
    || { tail -20 "$work/ref-build.txt"; fail "the generator at $ref does not build"; }
fi
/usr/bin/python3 - "$work/assets-$ref" "$assets" "$min_db" <<'PY'
import math, os, sys
import numpy as np
from PIL import Image
ref_dir, new_dir, min_db = sys.argv[1], sys.argv[2], float(sys.argv[3])
# The felt covers the window: the default window, full HD in either arrangement, and its own size.
felt = [(540, 960), (608, 1080), (1080, 1920), (1920, 1080)]
def shown(name, size):
    if name == "Sprites/table_felt.png": return felt
    # An application icon is drawn for the size it is named after.
    if name.startswith("AppIcons/"): return [size]
    # The rest at the full table's scale and at the default window's, which draws the table at half.
    return [size, (max(1, size[0] // 2), max(1, size[1] // 2))]
def psnr(a, b):
    mse = ((np.asarray(a, np.float64) - np.asarray(b, np.float64)) ** 2).mean()
    return math.inf if mse == 0 else 10 * math.log10(255 ** 2 / mse)
def at(img, size):
    if img.size == size: return img
    # Shrinking averages what falls in a pixel; growing is the renderer's linear filter. A scaled picture
    # is only seen blended, so it is compared premultiplied: turned back to straight colour, a pixel
    # scaled to a trace of alpha would swing by whole levels either way.
    return img.convert("RGBa").resize(size, Image.BOX if size[0] <= img.size[0] else Image.BILINEAR)
worst, worst_at, failed = math.inf, "", 0
names = [l.strip() for l in open(os.path.join(ref_dir, "manifest.txt")) if l.strip().endswith(".png")]
for name in names:
    # The application id has since been written in lower case.
    ref_path, new_path = os.path.join(ref_dir, name), os.path.join(new_dir, name.replace("org.vaults.Vaults", "org.vaults.vaults"))
    if not os.path.exists(new_path):
        print(f"{name}: missing"); failed += 1; continue
    ref, new = Image.open(ref_path).convert("RGBA"), Image.open(new_path).convert("RGBA")
    # Only the felt is kept smaller than it is drawn; the rest keep their size.
    if new.size != ref.size and name != "Sprites/table_felt.png":
        print(f"{name}: {new.size[0]}x{new.size[1]} where it was {ref.size[0]}x{ref.size[1]}"); failed += 1; continue
    for size in shown(name, ref.size):
        db = psnr(at(ref, size), at(new, size))
        if db < worst: worst, worst_at = db, f"{name} at {size[0]}x{size[1]}"
        if db < min_db or name == "Sprites/table_felt.png":
            print(f"{name} at {size[0]}x{size[1]}: {db:.1f} dB")
        if db < min_db: failed += 1
print(f"{len(names)} pictures, the lowest at {worst:.1f} dB, {worst_at} (at least {min_db:.0f})")
sys.exit(1 if failed else 0)
PY
