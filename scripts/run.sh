#!/usr/bin/env bash
# Installs, builds and starts the tool. With no keypad plugged in, a simulated Kiro is attached
# so the tool has a device to show.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true; }
trap cleanup EXIT

if ! build/bin/qvtool ports 2>/dev/null | grep -q "candidate"; then
  portfile=$(mktemp)
  build/bin/qv-device-sim --model qv-kiro --port-file "$portfile" &
  sim_pid=$!
  for _ in $(seq 50); do [ -s "$portfile" ] && break; sleep 0.1; done
  if [ -s "$portfile" ]; then
    export QV_EXTRA_PORTS="$(cat "$portfile")${QV_EXTRA_PORTS:+:$QV_EXTRA_PORTS}"
    echo "No keypad found: attached a simulated QV-Kiro at $QV_EXTRA_PORTS"
  fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the tool under Xvfb (xvfb-run)."
  xvfb-run -a build/bin/qv-setting-tool
else
  build/bin/qv-setting-tool
fi
