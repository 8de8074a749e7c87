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
    rm -f "$fd_file"
}
trap cleanup EXIT

for _ in $(seq 100); do
    [[ -s "$fd_file" ]] && break
    sleep 0.05
done
export DISPLAY=":$(head -n1 "$fd_file")"
unset QT_QPA_PLATFORM

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
export X_SESSION_WM_PID=$wm
# On a loaded machine the window manager can take seconds to start; a test whose windows
# appear before it would see them unmanaged (no frame, not maximised), so it must be there.
wm_ready=
for _ in $(seq 600); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        wm_ready=1
        break
    fi
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
done
[[ -n "$wm_ready" ]] || { echo "x_session: openbox did not start" >&2; exit 1; }

"$@"
