#!/usr/bin/env bash
# Runs a benchmark of the tools headless: the trace (default), or simulation_bench (the model
# alone) or simulation_window_bench (100 s simulated and six charts drawn).
# Usage: bench/tools/run.sh [build folder] [benchmark program] [benchmark options...]
set -euo pipefail
bench="${1:-build}/bin/${2:-tools_trace_bench}"
shift $(($# < 2 ? $# : 2))
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
XDG_CONFIG_HOME="$home" QT_QPA_PLATFORM=offscreen "$bench" --benchmark_counters_tabular=true "$@"
