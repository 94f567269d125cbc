#!/usr/bin/env bash
# Reads the whole parameter list from the virtual drive with the line in real-time mode.
# Usage: bench/drive/run.sh <build folder>
set -euo pipefail
bench="${1:-build}/bin/drive_parameter_list_bench"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
XDG_CONFIG_HOME="$home" TRELVIK_VLINE_TIMING=realtime "$bench" --benchmark_counters_tabular=true
