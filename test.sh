#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
install_missing_packages

build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSIVO_SANITIZE=ON
cmake --build "$build" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# intercept_tls_get_addr=0: with some desktop libraries loaded (an office suite's, for one), the
# leak checker's scan of their thread-local storage crashes after the tests have passed.
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
