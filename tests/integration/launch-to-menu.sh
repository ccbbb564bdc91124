#!/usr/bin/env bash
# The game as a player starts it, in a window: the launch scene hands over to the menu, and
# nothing on the way logs an error. (The windowed loop's frame pacing once made a bare game
# manager in the launch scene, which then stood in for the menu scene's own.)
# Usage: launch-to-menu.sh CHASE_EXECUTABLE
set -uo pipefail
chase="$1"
work="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

SDL_VIDEODRIVER=offscreen "$chase" --verbose --data-dir "$work/data" 2>"$work/stderr" >/dev/null &
pid=$!
# The boot's length depends on the machine; a minute is far more than it ever needs.
for _ in $(seq 600); do
  grep -q 'Scene 1 (Scenes/Menu.json) loaded' "$work/stderr" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
# A few menu frames, then the window is closed as a player would close it.
sleep 1
kill -TERM "$pid" 2>/dev/null
wait "$pid"
status=$?

if ! grep -q 'Scene 1 (Scenes/Menu.json) loaded' "$work/stderr"; then
  echo "FAIL: the menu scene never came (exit status $status); stderr:" >&2
  sed 's/^/    /' "$work/stderr" | head -20 >&2
  exit 1
fi
if grep -q '\[error\]' "$work/stderr"; then
  echo "FAIL: errors between the launch and the menu:" >&2
  grep '\[error\]' "$work/stderr" | sed 's/^/    /' >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "FAIL: the game did not end cleanly when its window was closed (exit status $status)" >&2
  exit 1
fi
echo "ok   launch to menu"
