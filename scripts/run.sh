#!/usr/bin/env bash
# Installs what is missing, builds Trelvik and starts it against the built-in virtual drive.
# Without a display the program runs under a virtual one (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/trelvik "$@"
fi
exec build/bin/trelvik "$@"
