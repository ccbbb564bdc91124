#!/usr/bin/env bash
# A headless match whose settings folder cannot be written, as on a full disk or in a read-only
# folder: the game plays on with the settings it could read, kept in memory, says so in one
# warning, logs no error and exits with 0.
# Usage: settings-faults.sh CHASE_EXECUTABLE
set -uo pipefail
chase="$1"
work="$(mktemp -d)"
chmod 755 "$work"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

failures=0
# check NAME EXPECTED-WARNING-FRAGMENT COMMAND...: plays one match and checks how it ended.
check() {
  local name="$1" expected="$2" status
  shift 2
  timeout 120 "$@" >"$work/stdout" 2>"$work/stderr"
  status=$?
  local settings_lines errors
  settings_lines="$(grep -c 'Settings:' "$work/stderr")"
  errors="$(grep -c '\[error\]' "$work/stderr")"
  if [ "$status" -ne 0 ] || [ "$settings_lines" -ne 1 ] || [ "$errors" -ne 0 ] ||
     ! grep -q '\[warning\] Settings: .*'"$expected"'.*kept in memory' "$work/stderr" ||
     ! grep -q '"outcome":"Death"' "$work/stdout"; then
    echo "FAIL $name: exit status $status, $settings_lines settings line(s), $errors error(s); stderr:" >&2
    sed 's/^/    /' "$work/stderr" | head -20 >&2
    failures=$((failures + 1))
    return
  fi
  echo "ok   $name"
}
# The stored perspective choice, read from a file the game may not write: the camera still
# starts in first person.
first_person() {
  if ! grep -q '"view":"Controller.Camera.FirstPerson"' "$work/trace.jsonl"; then
    echo "FAIL $1: the stored first-person choice was not read" >&2
    failures=$((failures + 1))
  fi
}

# Root may write anywhere: the read-only cases then run as the unprivileged user "nobody".
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
play=("$chase" --side survivor --seed 7 --trace "$work/trace.jsonl")

# A folder with the player's settings, then made read-only.
mkdir -p "$work/readonly"
"$chase" --side survivor --seed 7 --data-dir "$work/readonly" >/dev/null 2>&1
sqlite3 "$work/readonly/settings.db" "INSERT OR REPLACE INTO settings VALUES ('IsFirstPerson', 1)"
chmod 444 "$work/readonly/settings.db"
chmod 555 "$work/readonly"
touch "$work/trace.jsonl" && chmod 666 "$work/trace.jsonl"
check "read-only folder" "read-only" "${as_user[@]}" "${play[@]}" --data-dir "$work/readonly"
first_person "read-only folder"

# A disk that is full: no file may grow at all (a file-size limit, whose signal is ignored so
# that writes fail as on a full disk). The game's output goes through pipes, which the limit
# leaves alone, to files written outside it.
mkdir -p "$work/full"
full_disk='trap "" XFSZ; (ulimit -f 0; exec "$@") > >(cat) 2> >(cat >&2); status=$?; wait; exit $status'
check "full disk" "disk is full" bash -c "$full_disk" full "$chase" --side survivor --seed 7 --data-dir "$work/full"

[ "$failures" -eq 0 ]
