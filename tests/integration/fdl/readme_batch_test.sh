#!/bin/sh
# The README's batch script, taken from the README as it stands, run against three drives of
# trelvik-vdrive on one pseudo-terminal line with only "--interface serial --device LINE" added
# to each command; the service password comes from the environment. Also: a value written by one
# command is there for the next, and a second client while one is connected gets "interface
# busy" (error 10).
# Usage: readme_batch_test.sh <folder of trelvik-cli and trelvik-vdrive> <README.md>
set -eu
bin=$(cd "${1:?usage: readme_batch_test.sh BIN README}" && pwd)
readme=${2:?usage: readme_batch_test.sh BIN README}
: "${TRELVIK_SERVICE_PASSWORD:?the motor commands need TRELVIK_SERVICE_PASSWORD}"

work=$(mktemp -d)
vdrive=
cleanup() {
    [ -n "$vdrive" ] && kill "$vdrive" 2>/dev/null && wait "$vdrive" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" PATH="$bin:$PATH"
# The baud rate as the program's settings dialog stores it.
mkdir -p "$XDG_CONFIG_HOME/Feldrun Electric AG"
printf '[Divers]\nBaudrate=4\n' >"$XDG_CONFIG_HOME/Feldrun Electric AG/Trelvik.conf"

LINE="$work/line"
export LINE
trelvik-vdrive --serial "$LINE" --address 3,4,5 --baud 4 >"$work/vdrive.log" 2>&1 &
vdrive=$!
tries=0
until [ -e "$LINE" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || fail "trelvik-vdrive made no line: $(cat "$work/vdrive.log")"
    sleep 0.05
done
cli() {
    trelvik-cli "$@" --interface serial --device "$LINE"
}
cd "$work"

# The reference set: the drive at 3 with a value of its own, kept over separate commands.
cli write 11=57 --address 3 >/dev/null
[ "$(cli read 11 --address 3 | awk '$1 == 11 { print $2 }')" = 57 ] ||
    fail "the value written by one command is gone for the next"
cli params save axis.kvd --address 3 >/dev/null
cli blocks save axis.ref --address 3 >/dev/null
cli motor save axis.mot --address 3 >/dev/null

# A second client while one is connected.
cli trace --seconds 3 -o trace.txt >trace.log 2>&1 &
tracer=$!
busy=
tries=0
while [ -z "$busy" ] && [ "$tries" -lt 25 ] && kill -0 "$tracer" 2>/dev/null; do
    sleep 0.1
    tries=$((tries + 1))
    status=0
    cli read 918 --address 4 >/dev/null 2>busy.log || status=$?
    if [ "$status" -eq 3 ] && grep -q 'error 10 (BUSY_INTERFACE)' busy.log; then
        busy=yes
    fi
done
wait "$tracer" || fail "the trace that held the line failed: $(cat trace.log)"
[ -n "$busy" ] || fail "a second client was not refused as busy: $(cat busy.log)"

awk '/^## Batch work/ { batch = 1 } batch && /^```sh/ { inside = 1; next }
     inside && /^```/ { exit } inside' "$readme" >README-batch.sh
sed 's|--address "$address"|--address "$address" --interface serial --device "$LINE"|' \
    README-batch.sh >batch.sh
commands=$(grep -c 'trelvik-cli ' batch.sh) || fail "no batch script in $readme"
added=$(grep -c 'trelvik-cli .*--device "$LINE"' batch.sh) || true
[ "$commands" -gt 0 ] && [ "$commands" -eq "$added" ] ||
    fail "$added of $commands commands of the README's script name the line"

sh batch.sh </dev/null >batch.log 2>&1 || fail "the README's batch script failed: $(cat batch.log)"

for address in 3 4 5; do
    grep -q '"faultPresent": false' "faults-$address.json" ||
        fail "faults-$address.json: $(cat "faults-$address.json")"
    [ "$(cli read 11 --address "$address" | awk '$1 == 11 { print $2 }')" = 57 ] ||
        fail "the drive at $address did not get the reference set"
done
echo "the README's batch script ran against three drives on the serial line"
