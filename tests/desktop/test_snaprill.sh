#!/usr/bin/env bash
# The real snaprill in a real X session, with xclip as the other application on the
# clipboard: a picture becomes screen1.BMP, texts are appended to screen.TXT, and a
# second copy ends at once without a window.
#   test_snaprill.sh PATH_TO_SNAPRILL
set -euo pipefail
source "$(dirname "$0")/lib.sh"

dir=$(program_folder "$1")
work=$(mktemp -d)
private_runtime_folder
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$dir" "$work" "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT

clip_targets() {
    xclip -selection clipboard -o -t TARGETS 2>/dev/null || true
}
file_has_bytes() {
    [[ -f "$1" ]] && cmp -s "$1" "$2"
}

"$dir/snaprill" &
pids+=($!)
first=$!
wait_for 10 has_window "SNAPRILL W95 and NT" || fail "the main window did not appear"

# A second copy ends at once and shows no window.
start=$SECONDS
timeout 10 "$dir/snaprill" || fail "the second copy did not end by itself"
((SECONDS - start <= 3)) || fail "the second copy took too long to end"
[[ $(xdotool search --onlyvisible --name "SNAPRILL W95 and NT" | wc -l) -eq 1 ]] ||
    fail "the second copy showed a window"
kill -0 "$first" || fail "the first copy ended"

# A picture: 37 x 23 pixels of several colours, offered as image/png only.
convert -size 37x23 xc:'#3060c0' -fill '#e02020' -draw 'rectangle 3,4 20,15' \
    -fill '#10a040' -draw 'point 36,22' "PNG24:$work/pic.png"
xclip -selection clipboard -t image/png -i "$work/pic.png"
within_ms 1000 test -s "$dir/screen1.BMP" || fail "the picture was not saved within a second"
sleep 0.3
diff=$(compare -metric AE "$work/pic.png" "$dir/screen1.BMP" null: 2>&1 || true)
[[ "$diff" == "0" ]] || fail "screen1.BMP differs from the picture in $diff pixels"
wait_for 2 bash -c '! xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q "^image/"' ||
    fail "the clipboard still offers the picture"
# Taken with nothing on it: only the clipboard's own bookkeeping targets remain.
clip_targets | grep -Eq '^(image/|text/|STRING|UTF8_STRING)' &&
    fail "the clipboard still offers data: $(clip_targets | tr '\n' ' ')"
[[ -z "$(xclip -selection clipboard -o 2>/dev/null)" ]] || fail "the clipboard still holds text"

# Three texts, the second one copied twice: it is written once.
printf 'Hello, world\n' >"$work/t1"
printf 'Zweite Zeile: Grüße\r\nline two' >"$work/t2"
: >"$work/expected"
for t in t1 t2 t2; do
    xclip -selection clipboard -i "$work/$t"
    if [[ $t == t1 || ! -f "$work/seen-t2" ]]; then
        { cat "$work/$t"; printf '\r\n'; } >>"$work/expected"
        [[ $t == t2 ]] && touch "$work/seen-t2"
    fi
    within_ms 2000 file_has_bytes "$dir/screen.TXT" "$work/expected" ||
        fail "screen.TXT is not as expected after $t: $(od -c "$dir/screen.TXT" | head)"
    sleep 0.7
done
cmp "$dir/screen.TXT" "$work/expected" || fail "screen.TXT has unexpected bytes"

# A crash releases the instance lock: the next copy starts.
kill -9 "$first"
"$dir/snaprill" &
pids+=($!)
wait_for 10 has_window "SNAPRILL W95 and NT" || fail "no window after the first copy crashed"
third=$!

# The close box ends the program cleanly and saves nothing.
settings=$(cat "$dir/snaprill.INI")
xdotool windowactivate --sync "$(window_named "SNAPRILL W95 and NT")"
xdotool key alt+F4
wait_for 5 bash -c "! kill -0 $third 2>/dev/null" || fail "the close box did not end the program"
wait "$third" || fail "the program ended with status $? after the close box"
[[ "$(cat "$dir/snaprill.INI")" == "$settings" ]] || fail "the close box changed the settings"
echo "PASS"
