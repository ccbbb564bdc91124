#!/usr/bin/env bash
# Headless matches on broken copies of the game's data, as a modder would make them. Every case
# must end in an exit status of 1 with the asset's path and the reason on stderr: never a signal,
# a hang or a false success.
# Usage: broken-assets.sh CHASE_EXECUTABLE ASSETS_DIR
set -uo pipefail
chase="$1"
assets="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
# check NAME EXPECTED-STDERR-FRAGMENT: runs a match on $work/assets and checks how it ended.
check() {
  local name="$1" expected="$2" status
  timeout 60 "$chase" --side survivor --seed 1 --assets "$work/assets" --data-dir "$work/data" \
    >"$work/stdout" 2>"$work/stderr"
  status=$?
  if [ "$status" -ne 1 ] || ! grep -qF -- "$expected" "$work/stderr"; then
    echo "FAIL $name: exit status $status (want 1), stderr:" >&2
    sed 's/^/    /' "$work/stderr" | head -20 >&2
    echo "    expected on stderr: $expected" >&2
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
fresh() { rm -rf "$work/assets"; cp -r "$assets" "$work/assets"; }
nested() { # nested DEPTH: a template whose objects are nested DEPTH levels deep
  local depth="$1" i
  { printf '{"root": '; for ((i = 0; i < depth; i++)); do printf '{"children": ['; done
    printf '{}'; for ((i = 0; i < depth; i++)); do printf ']}'; done; printf '}\n'; }
}

for broken in missing empty truncated null unknown-component; do
  for file in Modes/Default Templates/Mode Templates/Character Templates/Player Templates/Bot; do
    fresh
    target="$work/assets/$file.json"
    case "$broken" in
      missing) rm "$target" ;;
      empty) : >"$target" ;;
      truncated) head -c 40 "$target" >"$target.cut" && mv "$target.cut" "$target" ;;
      null) echo null >"$target" ;;
      unknown-component) sed -i '0,/"type": "[A-Za-z]*"/s//"type": "NoSuchComponent"/' "$target" ;;
    esac
    check "$file $broken" "$file.json"
  done
done

fresh; sed -i 's/"m_EnemyCount": 4/"m_EnemyCount": 2000000000/' "$work/assets/Modes/Default.json"
check "enemy count 2e9" "m_EnemyCount 2000000000 is outside 1 to 64"
fresh; sed -i 's/"m_PlayerCount": 4/"m_PlayerCount": -3/' "$work/assets/Modes/Default.json"
check "player count -3" "m_PlayerCount -3 is outside 1 to 64"
fresh; sed -i 's/"type": "SpawnPoint"/"type": "Waypoint"/g' "$work/assets/Maps/Arena.json"
check "map without spawn points" "has no spawn points"
fresh; sed -i 's/"m_JumpForce": 0.1714/"m_JumpForce": 1e400/' "$work/assets/Templates/Player.json"
check "number too large for a double" "Templates/Player.json: malformed JSON: number overflow"
fresh; nested 10000 >"$work/assets/Templates/Player.json"
check "objects nested 10,000 deep" "Templates/Player.json: malformed JSON: nested deeper than"
fresh; echo '{"root": {"type": "Nope"}}' >"$work/assets/Trees/Enemy.json"
check "broken enemy tree" "the match cannot be played: the bot's tree \"Trees/Enemy\""

# A wrong field type is a warning with its default: the match is played and the run succeeds.
fresh; sed -i 's/"m_JumpForce": 0.1714/"m_JumpForce": "high"/' "$work/assets/Templates/Player.json"
timeout 60 "$chase" --side survivor --seed 1 --assets "$work/assets" --data-dir "$work/data" \
  >"$work/stdout" 2>"$work/stderr"
status=$?
if [ "$status" -ne 0 ] || ! grep -qF "m_JumpForce': expected a number" "$work/stderr"; then
  echo "FAIL wrong field type: exit status $status (want 0 with a warning)" >&2
  failures=$((failures + 1))
else
  echo "ok   wrong field type is a warning"
fi

[ "$failures" -eq 0 ]
