#!/usr/bin/env bash
# Installs what is missing, makes a Release build and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
install_missing_packages

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSIVO_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)"
if [ -x "$build/app/Tessivo" ]; then
    exec "$build/app/Tessivo" "$@"
fi
echo "Built the libraries in $build. The program's windows are not built yet, so there is no program to start."
