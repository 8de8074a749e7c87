#!/usr/bin/env bash
# Runs a command inside a fresh X session: Xvfb on a free display, with openbox as the
# window manager so windows can be maximised. Everything started here ends with it.
#   x_session.sh COMMAND [ARGS...]
# XVFB_SCREEN (WIDTHxHEIGHTxDEPTH, 1280x1024x24 by default) and XVFB_DPI choose another
# screen, for example a dense one.
set -euo pipefail

fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" ${XVFB_DPI:+-dpi "$XVFB_DPI"} -nolisten tcp 3>"$fd_file" 2>/dev/null &
xvfb=$!
cleanup() {
    [[ -n "${wm:-}" ]] && kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -f "$fd_file" "${wm_log:-}"
}
trap cleanup EXIT

# Xvfb writes its display number once it accepts clients: seconds on a busy machine.
for _ in $(seq 600); do
    [[ -s "$fd_file" ]] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
[[ -s "$fd_file" ]] || { echo "x_session: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$fd_file")"
unset QT_QPA_PLATFORM

# On a loaded machine the window manager can take seconds to start, and it has been seen
# to end at once; a test whose windows appear before it would see them unmanaged (no
# frame, not maximised), so it must be there: waited for, and started again if it ended.
wm_log=$(mktemp)
wm_ready=
for _ in 1 2 3; do
    openbox --sm-disable >/dev/null 2>"$wm_log" &
    wm=$!
    for _ in $(seq 600); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            wm_ready=1
            break
        fi
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.05
    done
    [[ -n "$wm_ready" ]] && break
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
done
[[ -n "$wm_ready" ]] || { echo "x_session: openbox did not start: $(tail -n3 "$wm_log")" >&2; exit 1; }
export X_SESSION_WM_PID=$wm

"$@"
