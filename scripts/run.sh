#!/usr/bin/env bash
# Installs what the build needs, builds the program, and starts it.
#   scripts/run.sh             the editor on the computer's MIDI ports
#   scripts/run.sh --emulated  the editor connected to an emulated device in the same process
set -euo pipefail
cd "$(dirname "$0")/.."

target=ZarvoEditor
[ "${1:-}" = "--emulated" ] && target=ZarvoEditorEmulated

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
# Only the program started, not the tests and benchmarks; as many jobs as the machine has cores.
cmake --build build --target "$target" --parallel "$(nproc)"

app="build/app/$target"
if [ ! -x "$app" ]; then
    echo "This build makes no application (the editor is switched off); it built the rest." >&2
    exit 0
fi
exec "$app"
