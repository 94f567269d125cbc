#!/usr/bin/env bash
# Installs what is missing, builds Trelvik and runs every test; then, where clang with libFuzzer
# is there, builds the fuzz targets of the file loaders in a tree of their own and runs each for a
# few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
ctest --preset default -j 2

# Whether clang can link a libFuzzer target with both sanitizers.
fuzzing_available() {
    local folder status=0
    folder=$(mktemp -d)
    command -v clang++ >/dev/null &&
        echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
        clang++ -x c++ -fsanitize=fuzzer,address,undefined -o "$folder/probe" - 2>/dev/null ||
        status=1
    rm -rf "$folder"
    return $status
}

if fuzzing_available; then
    cmake --preset fuzz
    cmake --build --preset fuzz
    ctest --preset fuzz -j 2
else
    echo "Skipping the fuzz smoke tests of the file loaders: no clang++ that links -fsanitize=fuzzer"
fi
