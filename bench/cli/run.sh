#!/usr/bin/env bash
# Writes a full parameter set through trelvik-cli with the line in real-time mode.
# Usage: bench/cli/run.sh <build folder>
#
# Measured on the 2-core build machine (line cycle 10 ms, 60 writable parameters of the
# catalogue without the service password; parameter 21 is left out, see CliBench.cpp):
#   12 MBaud and 1.5 MBaud alike: 110 ms per parameter, 11 line cycle times, of which the line
#   counted 2.2 bus cycles; the whole set in 6.6 s.
#   Opening the drive, one read and the close: 0.63 s per command.
# The program's own parameter list reads at about 100 ms per parameter on the same line
# (bench/drive), so the command line adds its connection and close and little else.
set -euo pipefail
bench="${1:-build}/bin/cli_bench"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
XDG_CONFIG_HOME="$home" TRELVIK_VLINE_TIMING=realtime "$bench" --benchmark_counters_tabular=true
