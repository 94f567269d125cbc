#!/bin/sh
# Prints the program's processor use while monitoring the embedded drive in real time at
# 12 MBaud (code 9) and 1.5 MBaud (code 6), then at 12 MBaud with the telegram trace window open
# and recording, its start-up time, and how long a language switch takes with every modeless
# window open.
# Usage: bench/app/run_monitor_bench.sh <build folder> [seconds]
set -e
build=${1:?usage: run_monitor_bench.sh <build folder> [seconds]}
seconds=${2:-10}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for code in 9 6; do
    XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
        "$build/bin/app_monitor_bench" "$code" "$seconds"
done
XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
    "$build/bin/app_monitor_bench" 9 "$seconds" trace
XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
    "$build/bin/app_language_switch_bench"
