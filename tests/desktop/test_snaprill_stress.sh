#!/usr/bin/env bash
# Copying faster than snaprill's tick, with xclip as the other program: 99 different
# pictures at one every 0.35 s become screen1.BMP to screen99.BMP, each picture once
# and in order; 300 different texts at one every 0.1 s are all appended to
# screen.TXT, in order, each once.
#   test_snaprill_stress.sh PATH_TO_SNAPRILL
set -euo pipefail
source "$(dirname "$0")/lib.sh"

snaprill_run "$1"

PICTURES=99
TEXTS=300
title="SNAPRILL W95 and NT"

now_ms() { date +%s%3N; }
# paced START_MS STEP_MS I: waits until START_MS + I * STEP_MS.
paced() {
    local wait_ms=$(($1 + $3 * $2 - $(now_ms)))
    ((wait_ms <= 0)) || sleep "$(printf '0.%03d' "$wait_ms")"
}
# The colour of picture I as the saved bitmap stores it: blue, green, red.
colour_of() {
    echo "$((($1 * 53) % 256)) $((255 - $1)) $(($1 * 2))"
}
# The first pixel of a saved 24-bit bitmap, as blue green red.
first_pixel() {
    local offset
    offset=$(od -An -tu4 -j10 -N4 "$1" | tr -d ' ')
    od -An -tu1 -j"$offset" -N3 "$1" | xargs
}

"$dir/snaprill" &
pid=$!
wait_for 10 has_window "$title" || fail "the main window did not appear"

# The pictures, drawn in one go: picture I is 24 x 16 pixels of one colour.
canvases=()
for ((i = 1; i <= PICTURES; i++)); do
    read -r b g r <<<"$(colour_of "$i")"
    canvases+=("xc:rgb($r,$g,$b)")
done
convert -size 24x16 "${canvases[@]}" +adjoin "PNG24:$work/p%d.png"

start=$(now_ms)
for ((i = 1; i <= PICTURES; i++)); do
    paced "$start" 350 "$((i - 1))"
    xclip -selection clipboard -t image/png -i "$work/p$((i - 1)).png"
done
echo "$PICTURES pictures copied in $(($(now_ms) - start)) ms"
wait_for 10 test -s "$dir/screen$PICTURES.BMP" || fail "screen$PICTURES.BMP was not written"
sleep 1
for ((i = 1; i <= PICTURES; i++)); do
    [[ -s "$dir/screen$i.BMP" ]] || fail "screen$i.BMP is missing"
    [[ "$(first_pixel "$dir/screen$i.BMP")" == "$(colour_of "$i")" ]] ||
        fail "screen$i.BMP is not picture $i: $(first_pixel "$dir/screen$i.BMP")"
done
# A doubled picture would have wrapped to number 1 and asked to overwrite it.
[[ $(xdotool search --onlyvisible --name "^$title\$" | wc -l) -eq 1 ]] ||
    fail "a question came up after the pictures"

: >"$work/expected"
start=$(now_ms)
for ((i = 1; i <= TEXTS; i++)); do
    text="Text $i: Grüße, \"quoted\""
    printf '%s\r\n' "$text" >>"$work/expected"
    paced "$start" 100 "$((i - 1))"
    printf '%s' "$text" | xclip -selection clipboard -i
done
echo "$TEXTS texts copied in $(($(now_ms) - start)) ms"
wait_for 10 bash -c "cmp -s '$dir/screen.TXT' '$work/expected'" ||
    fail "screen.TXT differs: $(diff <(tr -d '\r' <"$work/expected") \
        <(tr -d '\r' <"$dir/screen.TXT") | head -5)"
kill -0 "$pid" || fail "the program ended"
echo "PASS"
