#!/usr/bin/env bash
# Runs the trace benchmark headless.
# Usage: bench/tools/run.sh <build folder>
set -euo pipefail
bench="${1:-build}/bin/tools_trace_bench"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
XDG_CONFIG_HOME="$home" QT_QPA_PLATFORM=offscreen "$bench" --benchmark_counters_tabular=true
