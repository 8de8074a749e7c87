#!/usr/bin/env bash
# Large contents, which their owner (xclip) hands over in pieces: a 1.2 MB text is
# appended to screen.TXT once, byte for byte; a 3 MB and a 14 MB picture become
# screen1.BMP and screen2.BMP; ten different 14 MB pictures at one every 0.5 s become
# screen3.BMP to screen12.BMP, each once and in order. Every owner is released (it
# serves others and ends when replaced), and the window answers all along.
#   test_snaprill_large.sh PATH_TO_SNAPRILL PATH_TO_WINDOW_PING
set -euo pipefail
source "$(dirname "$0")/lib.sh"
window_ping=$2

snaprill_run "$1"
pinger=
# held: stops the pinging and says the longest the window kept its events waiting, a
# failure's measure too.
held() {
    [[ -n "$pinger" ]] || return 0
    kill -INT "$pinger"
    wait "$pinger" || true
    pinger=
    echo "the window kept its events waiting for $(cat "$work/held") ms at most"
}
trap 'held; snaprill_run_ends' EXIT

# The longest the window may keep its events waiting: decoding and saving a 14 MB
# picture runs on the window's thread, reading it must not.
HELD_LIMIT_MS=1500
SERIES=10

now_ms() { date +%s%3N; }
paced() {
    local wait_ms=$(($1 + $3 * $2 - $(now_ms)))
    ((wait_ms <= 0)) || sleep "$(printf '%d.%03d' $((wait_ms / 1000)) $((wait_ms % 1000)))"
}
# The xclip serving FILE, still running.
serving() { pgrep -f -- "-i $1\$" >/dev/null; }
owner_ended() { ! serving "$1"; }
# noise_png FILE SIDE: a square picture of random pixels, about 3 * SIDE^2 bytes as PNG.
noise_png() { convert -size "$2x$2" xc: +noise Random "PNG24:$1"; }
copy_picture() { xclip -selection clipboard -t image/png -i "$1"; }

# The inputs first, so that making them does not slow the captures down.
{
    head -c 880000 /dev/urandom | base64 -w 76
    printf 'Grüße, "quoted"\r\nlast line without an end'
} >"$work/text"
noise_png "$work/p3mb.png" 1000
noise_png "$work/p14mb.png" 2160
for ((i = 1; i <= SERIES; i++)); do noise_png "$work/s$i.png" 2160; done
ls -l "$work"/text "$work"/p3mb.png "$work"/p14mb.png "$work"/s1.png

"$dir/snaprill" &
pid=$!
wait_for 10 has_window "$snaprill_title" || fail "the main window did not appear"
"$window_ping" "$(window_named "$snaprill_title")" >"$work/held" &
pinger=$!

# The text, in pieces: written once, exactly, and its owner still serves others.
start=$(now_ms)
xclip -selection clipboard -i "$work/text"
{ cat "$work/text"; printf '\r\n'; } >"$work/expected"
wait_for 20 cmp -s "$dir/screen.TXT" "$work/expected" ||
    fail "screen.TXT does not hold the text once: $(stat -c %s "$dir/screen.TXT" 2>&1)"
echo "the text was written after $(($(now_ms) - start)) ms"
timeout 10 xclip -selection clipboard -o >"$work/served" ||
    fail "the text's owner no longer serves the clipboard"
cmp -s "$work/served" "$work/text" || fail "the text's owner served another text"

# Two pictures of 3 and 14 MB: each saved once with its pixels; once it is saved the
# clipboard is emptied, and the owner, free, ends.
n=0
for picture in p3mb p14mb; do
    n=$((n + 1))
    start=$(now_ms)
    copy_picture "$work/$picture.png"
    wait_for 30 test -s "$dir/screen$n.BMP" || fail "$picture was not saved as screen$n.BMP"
    wait_for 10 owner_ended "$work/$picture.png" ||
        fail "the owner of $picture did not end: it is still held in a transfer"
    echo "$picture was saved and its owner ended after $(($(now_ms) - start)) ms"
    same_picture "$work/$picture.png" "$dir/screen$n.BMP" ||
        fail "screen$n.BMP is not $picture"
done
serving "$work/text" && fail "the text's owner did not end when it was replaced"
cmp -s "$dir/screen.TXT" "$work/expected" || fail "screen.TXT changed after the pictures"

# The series, faster than one capture can finish: every picture once, in order.
start=$(now_ms)
for ((i = 1; i <= SERIES; i++)); do
    paced "$start" 500 "$((i - 1))"
    copy_picture "$work/s$i.png"
done
echo "$SERIES pictures copied in $(($(now_ms) - start)) ms"
last=$((2 + SERIES))
wait_for 60 test -s "$dir/screen$last.BMP" ||
    fail "screen$last.BMP was not written; saved: $(cd "$dir" && echo *.BMP)"
wait_for 10 owner_ended "$work/s$SERIES.png" ||
    fail "the owner of the last picture did not end"
echo "the series was saved after $(($(now_ms) - start)) ms"
for ((i = 1; i <= SERIES; i++)); do
    same_picture "$work/s$i.png" "$dir/screen$((2 + i)).BMP" ||
        fail "screen$((2 + i)).BMP is not picture $i of the series"
done
# Nothing is left to read once the last owner has ended: a doubled picture would be
# written as the next number.
[[ ! -e "$dir/screen$((last + 1)).BMP" ]] || fail "a picture was saved twice"
windows_titled "$snaprill_title" 1 || fail "a question came up after the pictures"

held
held=$(cat "$work/held")
((held <= HELD_LIMIT_MS)) || fail "the window did not answer for $held ms"
kill -0 "$pid" || fail "the program ended"
echo "PASS"
