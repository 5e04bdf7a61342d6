#!/usr/bin/env bash
# Regenerates the SVG sources and renders them into src/widgets/resources/asset/.
# Needs python3 and the Qt 6 Gui/Svg development files (scripts/install-deps.sh installs both).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${TMPDIR:-/tmp}/qv-render-assets"
python3 "$here/tools/make_svgs.py" "$here/svg"
cmake -S "$here/tools" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >/dev/null
"$build/render_assets" "$here/manifest.txt"
# A review sheet of everything at its shown size (not committed): assets/contact-sheet.png
"$build/render_assets" --sheet "$here/../src/widgets/resources" "${QV_CONTACT_SHEET:-$here/contact-sheet.png}"
