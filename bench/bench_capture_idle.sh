#!/usr/bin/env bash
# Idle cost of snaprill while another application holds a 100 KB text on the clipboard:
# CPU time (user + system) of the program over a measured interval, as a share of one
# core. Run inside an X session:
#   tests/desktop/x_session.sh bench/bench_capture_idle.sh PATH_TO_SNAPRILL [SECONDS]
set -euo pipefail
source "$(dirname "$0")/../tests/desktop/lib.sh"

seconds=${2:-60}
dir=$(program_folder "$1")
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$dir" "$XDG_RUNTIME_DIR"' EXIT

"$dir/snaprill" &
pid=$!
wait_for 10 has_window "SNAPRILL W95 and NT" || fail "snaprill did not start"

head -c 75000 /dev/urandom | base64 -w 100 | head -c 102400 >"$dir/big.txt"
xclip -selection clipboard -i "$dir/big.txt"
# The text is captured once; then the program only idles.
wait_for 5 test -s "$dir/screen.TXT" || fail "the text was not captured"
sleep 2

ticks() {
    # Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks.
    awk '{ print $14 + $15 }' "/proc/$pid/stat"
}
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s%N)
sleep "$seconds"
after=$(ticks)
elapsed_ns=$(($(date +%s%N) - start))
cmp -s <(head -c 102400 "$dir/big.txt"; printf '\r\n') "$dir/screen.TXT" ||
    fail "the text file does not hold the text exactly once"
awk -v t=$((after - before)) -v hz="$hz" -v ns="$elapsed_ns" 'BEGIN {
    cpu = t / hz; wall = ns / 1e9;
    printf "snaprill idle with a 100 KB text held by another program: %.3f s CPU in %.1f s = %.3f%% of one core (target < 0.5%%)\n", cpu, wall, 100 * cpu / wall
}'
