#!/usr/bin/env bash
# The real snaprill in a real X session, with xclip as the other application on the
# clipboard: a picture becomes screen1.BMP, texts are appended to screen.TXT, both
# readable by the user alone, a text marked secret is passed over, an offer that is no
# picture saves nothing, and a second copy ends at once without a window.
#   test_snaprill.sh PATH_TO_SNAPRILL PATH_TO_CLIPBOARD_OFFER
set -euo pipefail
source "$(dirname "$0")/lib.sh"
offer=$2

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
for f in screen.TXT screen1.BMP; do
    [[ $(stat -c %a "$dir/$f") == 600 ]] || fail "$f is not the user's alone: $(stat -c %a "$dir/$f")"
done

# A password from a password manager, offered with the hint that marks it secret: it is
# not written and stays on the clipboard for the manager to clear; the next text is.
printf 'hunter2' >"$work/secret"
printf 'secret' >"$work/hint"
"$offer" text/plain "$work/secret" x-kde-passwordManagerHint "$work/hint" &
pids+=($!)
wait_for 5 bash -c 'xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -qx x-kde-passwordManagerHint' ||
    fail "the secret was not offered"
# Time for a tick, so that the secret is read before the next text replaces it.
sleep 0.7
clip_targets | grep -qx x-kde-passwordManagerHint || fail "the secret left the clipboard"
printf 'after the secret' >"$work/t3"
xclip -selection clipboard -i "$work/t3"
{ cat "$work/t3"; printf '\r\n'; } >>"$work/expected"
within_ms 2000 file_has_bytes "$dir/screen.TXT" "$work/expected" ||
    fail "screen.TXT is not as expected after the secret: $(od -c "$dir/screen.TXT" | tail -n 4)"

# A text offered with image/png bytes that are no picture: the text is written, no
# picture is saved, and the next good picture takes the next number.
printf 'not a picture' >"$work/bad"
printf 'with a bad picture' >"$work/t4"
"$offer" text/plain "$work/t4" image/png "$work/bad" &
pids+=($!)
{ cat "$work/t4"; printf '\r\n'; } >>"$work/expected"
within_ms 2000 file_has_bytes "$dir/screen.TXT" "$work/expected" ||
    fail "the text offered with a bad picture was not written"
convert -size 19x11 xc:'#20c080' "PNG24:$work/pic2.png"
xclip -selection clipboard -t image/png -i "$work/pic2.png"
within_ms 2000 test -s "$dir/screen2.BMP" || fail "the next picture was not saved as screen2.BMP"
same_picture "$work/pic2.png" "$dir/screen2.BMP" || fail "screen2.BMP is not the next picture"
[[ ! -e "$dir/screen3.BMP" ]] || fail "a picture was saved for the bad offer"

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
