#!/usr/bin/env bash
# Runs a program in a Wayland session of its own: a headless Weston on a private runtime folder,
# the program through Qt's Wayland platform. Weston ends with the program.
set -euo pipefail
runtime=$(mktemp -d)
chmod 700 "$runtime"
socket=wayland-qv-$$
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
  --width=1200 --height=720 >"$runtime/weston.log" 2>&1 &
weston=$!
trap 'kill $weston 2>/dev/null || true; wait $weston 2>/dev/null || true; rm -rf "$runtime"' EXIT
# The socket appears once the compositor listens; a compositor that dies says why.
for _ in $(seq 600); do
  [ -S "$runtime/$socket" ] && break
  if ! kill -0 "$weston" 2>/dev/null; then cat "$runtime/weston.log" >&2; exit 1; fi
  sleep 0.1
done
[ -S "$runtime/$socket" ] || { echo "weston did not start" >&2; cat "$runtime/weston.log" >&2; exit 1; }
# A headless Weston has no seat; Qt 6.4's Wayland text input then asks a missing input device
# for its text input as soon as a line edit draws its cursor, and crashes. No input method here:
# a real session has a seat.
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland QT_IM_MODULE=none "$@"
