#!/usr/bin/env bash
# Builds the Debian package of the app and qvtool (build/package/*.deb) from the build in build/
# and checks it with lintian, which must report no error.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/CPackConfig.cmake ] || bash scripts/build.sh
cmake --build build --parallel "$(nproc)" --target qv-setting-tool qvtool udev-rules manual-pages package-changelog
rm -rf build/package
(cd build && cpack -G DEB -B "$PWD/package")
deb=$(ls build/package/*.deb)
# lintian reports no warning on this package; any error fails the run. Its informational notes
# (shown with -I) stay: hardening-no-bindnow and hardening-no-fortify-functions (the build keeps
# the compiler's default flags, which the tests and benchmarks measured) and
# binary-has-unneeded-section .comment (the compiler's version note, left by cpack's strip).
lintian --fail-on error --allow-root --tag-display-limit 0 "$deb"
echo "package: $deb"
