#!/usr/bin/env bash
# Installs, builds and starts the tool. With no keypad plugged in, a simulated Kiro is attached,
# and a local stand-in of the maker's web server (qv-vendor-sim) announces its firmware as the
# latest, so the device's card is usable and opens its settings screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

sim_model=qv-kiro
sim_version=30
sim_pid=""
vendor_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  [ -n "$vendor_pid" ] && kill "$vendor_pid" 2>/dev/null || true
}
trap cleanup EXIT

if ! build/bin/qvtool ports 2>/dev/null | grep -q "candidate"; then
  portfile=$(mktemp)
  build/bin/qv-device-sim --model "$sim_model" --version "$sim_version" --port-file "$portfile" &
  sim_pid=$!
  for _ in $(seq 50); do [ -s "$portfile" ] && break; sleep 0.1; done
  if [ -s "$portfile" ]; then
    export QV_EXTRA_PORTS="$(cat "$portfile")${QV_EXTRA_PORTS:+:$QV_EXTRA_PORTS}"
    echo "No keypad found: attached a simulated QV-Kiro (firmware $sim_version) at $QV_EXTRA_PORTS"
  fi
  # Without an answer from the maker's server the card stays closed; a local stand-in answers
  # instead, unless a server was chosen already.
  if [ -z "${QV_VENDOR_BASE_URL:-}" ]; then
    urlfile=$(mktemp)
    build/bin/qv-vendor-sim --model "$sim_model" --version "$sim_version" --url-file "$urlfile" >/dev/null &
    vendor_pid=$!
    for _ in $(seq 50); do [ -s "$urlfile" ] && break; sleep 0.1; done
    if [ -s "$urlfile" ]; then
      export QV_VENDOR_BASE_URL="$(head -n 1 "$urlfile")"
      echo "Local vendor server stand-in at $QV_VENDOR_BASE_URL"
    fi
  fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the tool under Xvfb (xvfb-run)."
  xvfb-run -a build/bin/qv-setting-tool
else
  build/bin/qv-setting-tool
fi
