#!/usr/bin/env bash
# Open to pixels in a real X session (run through tests/desktop/x_session.sh):
#   bench_open_to_pixels.sh PATH_TO_VISTARO PATH_TO_PIXEL_WATCH [CLICKS]
# Times, on a 6000 x 4000 24-bit bitmap in the page cache, the click on the file to its
# thumbnail on screen and the click on the cell to the full-screen view, and, as a
# yardstick, `feh -F` on the same file from start to picture. Medians and 90th
# percentiles in ms, with the browser's peak resident memory.
set -euo pipefail
source "$(dirname "$0")/../tests/desktop/lib.sh"
exe=$1
watch=$2
clicks=${3:-12}
blue=0000ff
red=ff0000

# stats LABEL VALUES...: median and 90th percentile.
stats() {
    local label=$1
    shift
    printf '%s\n' "$@" | sort -n | awk -v l="$label" '{v[NR] = $1}
        END {p = int((NR * 9 + 9) / 10); printf "%-34s median %7.1f ms   p90 %7.1f ms   (%d runs)\n", l, v[int(NR / 2) + 1], v[p], NR}'
}

# shows X Y RRGGBB: waits up to 10 s for the screen to show the colour there.
shows() { "$watch" "$1" "$2" "$3" 10000 true >/dev/null; }
# timed X Y RRGGBB COMMAND...: ms from the command's start to the colour on screen.
timed() {
    local out
    out=$("$watch" "$1" "$2" "$3" 10000 "${@:4}") || fail "timed out waiting for $3 at $1,$2"
    echo "${out%% *}"
}

dir=$(program_folder "$exe")
shots=$(mktemp -d /tmp/vistaro-bench-XXXX)
trap 'rm -rf "$dir" "$shots"; [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null || true' EXIT
mkdir "$dir/photos"
photo="$dir/photos/photo.bmp"
python3 - "$photo" <<'PY'
import struct, sys
w, h = 6000, 4000
row = b"\xff\x00\x00" * w  # blue, and a multiple of four bytes
with open(sys.argv[1], "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 54 + len(row) * h, 0, 0, 54))
    f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(row) * h, 2835, 2835, 0, 0))
    f.write(row * h)
PY
cat "$photo" >/dev/null

start_on_folder "$dir" "$dir/photos"
read -r fx fy < <(point 600 2400)
read -r cx cy < <(point 2947 697)

thumb=()
full=()
for _ in $(seq "$clicks"); do
    # Clear empties the cells, so every click places into cell 0.
    xdotool windowactivate --sync "$win" key --clearmodifiers alt+c
    shows "$cx" "$cy" "$red" || fail "Clear did not empty cell 0"
    xdotool mousemove --sync "$fx" "$((fy + 8))"
    thumb+=("$(timed "$cx" "$cy" "$blue" xdotool click 1)")
    xdotool mousemove --sync "$cx" "$cy"
    full+=("$(timed 640 200 "$blue" xdotool click 1)")
    xdotool mousemove --sync 640 512 click 1
    shows 1270 1010 "$red" || fail "the full-screen view did not close"
done
peak=$(awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$pid/status")
xdotool windowactivate --sync "$win" key --clearmodifiers alt+e
wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "Exit did not end the program"
pid=""

feh=()
for _ in $(seq "$clicks"); do
    out=$("$watch" 640 512 "$blue" 10000 feh -F "$photo") || fail "feh showed nothing"
    feh+=("${out%% *}")
    kill "${out##* }"
    shows 640 512 000000 || true
done

echo "load: $(uptime)"
stats "click on file -> thumbnail" "${thumb[@]}"
stats "click on cell -> full-screen view" "${full[@]}"
stats "feh -F start -> picture" "${feh[@]}"
echo "browser peak resident memory: $peak MiB"
