#!/usr/bin/env bash
# snaprill in a Wayland session (headless sway, see wayland_session.sh), started without
# QT_QPA_PLATFORM, with XWayland or without it as WAYLAND_SESSION_XWAYLAND says, and
# wl-copy as the other program. A picture on the clipboard at start is discarded; while a
# Wayland window is in front, 100 texts at one every 0.1 s and 30 pictures at one every
# 0.35 s are each captured once, in order, byte- and pixel-exact; the overwrite question
# is answered.
#   test_wayland_capture.sh PATH_TO_VISTARO PATH_TO_SNAPRILL
set -euo pipefail
source "$(dirname "$0")/lib.sh"

TEXTS=100
PICTURES=30
if [[ "${WAYLAND_SESSION_XWAYLAND:-enable}" == "enable" ]]; then
    snaprill_shell=xwayland
else
    snaprill_shell=xdg_shell
fi

session_work
program_copy capture "$2"
program_copy browser "$1"
dir=$work/capture

now_ms() { date +%s%3N; }
# copy_paced STEP_MS COUNT COMMAND: runs COMMAND (a shell command using $i) for i = 1 to
# COUNT, one every STEP_MS, as the session's user in one shell, since starting a
# program as that user takes longer than the step.
copy_paced() {
    in_session bash -c 'start=$(date +%s%3N)
        for ((i = 1; i <= '"$2"'; i++)); do
            wait_ms=$((start + (i - 1) * '"$1"' - $(date +%s%3N)))
            ((wait_ms <= 0)) || sleep "$(printf "0.%03d" "$wait_ms")"
            '"$3"'
        done'
}
copy() { in_session wl-copy "$@"; }
clipboard_empty() { ! in_session wl-paste --list-types >/dev/null 2>&1; }
focused_window() { sway_tree | jq -r '.. | objects | select(.focused? == true) | .name'; }
# The id of the newest window with this title.
newest_window() {
    sway_tree | jq -r --arg t "$1" '[.. | objects | select(.name? == $t and .shell? != null) |
        .id] | max // empty'
}

# Picture I: 24 x 16 pixels, its own colour, a white pixel at its own place.
for ((i = 0; i <= PICTURES + 1; i++)); do
    convert -size 24x16 "xc:rgb($(((i * 53) % 256)),$((255 - i * 7)),$((i * 2)))" \
        -fill white -draw "point $((i % 24)),$((i % 16))" "PNG24:$work/p$i.png"
done
chown "$SESSION_USER" "$work"/p*.png

# A picture on the clipboard at start is not captured, and leaves the clipboard.
copy -t image/png <"$work/p0.png"
in_session "$dir/snaprill" &
pids+=($!)
wait_for 20 shows "$snaprill_title" "$snaprill_shell" ||
    fail "snaprill's window is not a $snaprill_shell window: $(shell_of "$snaprill_title")"
wait_for 10 clipboard_empty || fail "the picture on the clipboard at start stayed there"

# Another program's Wayland window in front: the browser on Qt's Wayland plugin.
in_session QT_QPA_PLATFORM=wayland "$work/browser/vistaro" &
pids+=($!)
wait_for 20 shows "$vistaro_title" xdg_shell || fail "the browser's Wayland window did not appear"
in_session swaymsg "[con_id=$(newest_window "$vistaro_title")] focus" >/dev/null
browser_in_front() { [[ "$(focused_window)" == "$vistaro_title" ]]; }
wait_for 10 browser_in_front || fail "the browser is not in front: $(focused_window)"

: >"$work/expected"
for ((i = 1; i <= TEXTS; i++)); do
    printf 'Text %d: Grüße, "quoted"\r\n' "$i" >>"$work/expected"
done
start=$(now_ms)
# Named, since without a type wl-copy spends a second or more guessing one.
copy_paced 100 "$TEXTS" 'printf "Text %d: Grüße, \"quoted\"" $i | wl-copy -t "text/plain;charset=utf-8"'
echo "$TEXTS texts copied in $(($(now_ms) - start)) ms"
wait_for 15 cmp -s "$dir/screen.TXT" "$work/expected" ||
    fail "screen.TXT differs: $(diff <(tr -d '\r' <"$work/expected") \
        <(tr -d '\r' <"$dir/screen.TXT" 2>/dev/null) | head -5)"
browser_in_front || fail "the browser lost the front while texts were copied: $(focused_window)"

# The file the picture after the last one meets: the overwrite question.
cp "$work/p0.png" "$dir/screen$((PICTURES + 1)).BMP"
chown "$SESSION_USER" "$dir/screen$((PICTURES + 1)).BMP"
start=$(now_ms)
copy_paced 350 "$PICTURES" 'wl-copy -t image/png <'"$work"'/p$i.png'
echo "$PICTURES pictures copied in $(($(now_ms) - start)) ms"
wait_for 15 test -s "$dir/screen$PICTURES.BMP" ||
    fail "screen$PICTURES.BMP was not written; saved: $(cd "$dir" && echo *.BMP)"
for ((i = 1; i <= PICTURES; i++)); do
    wait_for 5 same_picture "$work/p$i.png" "$dir/screen$i.BMP" ||
        fail "screen$i.BMP is not picture $i"
done
cmp -s "$dir/screen.TXT" "$work/expected" || fail "a picture changed screen.TXT"

copy -t image/png <"$work/p$((PICTURES + 1)).png"
two_windows() { [[ $(sway_tree | jq --arg t "$snaprill_title" \
    '[.. | objects | select(.name? == $t and .shell? != null)] | length') -eq 2 ]]; }
wait_for 10 two_windows || fail "no overwrite question came up"
question=$(newest_window "$snaprill_title")
overwritten() { same_picture "$work/p$((PICTURES + 1)).png" "$dir/screen$((PICTURES + 1)).BMP"; }
question_in_front() { [[ "$(sway_tree | jq -r '.. | objects | select(.focused? == true) | .id')" == "$question" ]]; }
# Brings the question to the front and types Yes. Under XWayland the X server may
# still send a key to the window that had the focus before, so an answer that did not
# arrive is typed again (Alt+Y does nothing in the main window).
answer_yes() {
    overwritten && return 0
    in_session swaymsg "[con_id=$question] focus" >/dev/null
    wait_for 10 question_in_front || return 1
    in_session wtype -M alt y -m alt
    within_ms 3000 overwritten
}
wait_for 30 answer_yes ||
    fail "Yes to the overwrite question did not save the picture over screen$((PICTURES + 1)).BMP;" \
        "windows: $(sway_tree | jq -c '[.. | objects | select(.shell? != null) | [.id, .name, .focused]]')"
echo "desktop wayland capture ($snaprill_shell): passed"
