#!/usr/bin/env bash
# Renders every settings screen (model x variant x language x mode), the home screen, the key
# selection pages and the tools (macro editor, firmware update, stick adjustment, record editor)
# and the printable sheet (a page of every model, variant and language, and its screen)
# as PNGs into OUTDIR, each with a simulated device behind it. Headless; builds what it needs and
# ends on its own. A name that is no model (e.g. "tools") leaves out every settings screen.
#   bash scripts/gallery.sh OUTDIR [MODEL...]      e.g. bash scripts/gallery.sh /tmp/gallery qv-ravo
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: bash scripts/gallery.sh OUTDIR [MODEL...]" >&2
  exit 2
fi
out=$(realpath -m "$1")
shift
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
timeout 900 build/bin/qv-gallery "$out" --sim build/bin/qv-device-sim "$@"
echo "Gallery in $out"
