#!/usr/bin/env bash
# Renders every settings screen (model x variant x language x mode), the home screen, the key
# selection pages and the tools (macro editor, firmware update, stick adjustment, record editor)
# and the printable sheet (a page of every model, variant and language, and its screen)
# as PNGs into OUTDIR, each with a simulated device behind it. Headless; builds what it needs and
# ends on its own. A name that is no model (e.g. "tools") leaves out every settings screen.
# --scale F draws everything at Qt's scale factor F (QT_SCALE_FACTOR, as on a high-DPI screen):
# the windows keep their sizes in logical pixels and the PNGs have F times their pixels.
#   bash scripts/gallery.sh OUTDIR [--scale F] [MODEL...]
#   e.g. bash scripts/gallery.sh /tmp/gallery qv-ravo; bash scripts/gallery.sh /tmp/gallery2 --scale 2
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: bash scripts/gallery.sh OUTDIR [--scale F] [MODEL...]" >&2
  exit 2
fi
out=$(realpath -m "$1")
shift
models=()
while [ $# -gt 0 ]; do
  case "$1" in
    --scale)
      [ $# -ge 2 ] || { echo "gallery.sh: --scale needs a factor" >&2; exit 2; }
      export QT_SCALE_FACTOR="$2"
      shift 2 ;;
    *) models+=("$1"); shift ;;
  esac
done
cd "$(dirname "$0")/.."

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f build/CMakeCache.txt ] || cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
cmake --build build --target qv-gallery qv-device-sim

mkdir -p "$out"
docs=$(mktemp -d)
trap 'rm -rf "$docs"' EXIT
# A user folder of its own, a vendor server that refuses at once, no stored language.
export QV_DOCUMENTS_DIR="$docs"
export QV_VENDOR_BASE_URL=http://127.0.0.1:9
export XDG_CONFIG_HOME="$docs/config"
export QT_QPA_PLATFORM=offscreen
timeout 900 build/bin/qv-gallery "$out" --sim build/bin/qv-device-sim "${models[@]}"
echo "Gallery in $out"
