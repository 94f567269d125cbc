#!/usr/bin/env bash
# Runs the facade benchmark with the virtual line in fast mode and in real-time mode.
# Usage: bench/facade/run.sh <build folder>
set -euo pipefail
bench="${1:-build}/bin/facade_bench"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
for timing in fast realtime; do
    echo "== virtual line: $timing"
    XDG_CONFIG_HOME="$home" TRELVIK_VLINE_TIMING="$timing" "$bench" --benchmark_counters_tabular=true
done
