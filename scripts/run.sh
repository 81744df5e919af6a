#!/usr/bin/env bash
# Installs what the build needs, builds, and starts the editor.
#   scripts/run.sh             the editor on the computer's MIDI ports
#   scripts/run.sh --emulated  the editor connected to an emulated device in the same process
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel

app=build/editor/ZarvoEditor
[ "${1:-}" = "--emulated" ] && app=build/editor/ZarvoEditorEmulated
if [ ! -x "$app" ]; then
    echo "This build makes no application (the editor is switched off); it built the rest." >&2
    exit 0
fi
exec "$app"
