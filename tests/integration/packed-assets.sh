#!/usr/bin/env bash
# Headless matches on the game's data packed the way an Android package holds it: a read-only copy
# in another place, carrying the build's asset index, and the data folder somewhere else again.
# A package's folders cannot be listed, so the game must find its files through the index alone: a
# broken mode file the index does not name is put beside the others, and reading it would fail the
# run. Each match must be won, the data folder must hold the settings, and nothing may change among
# the assets or in the folder the game was started from. The package's baked navigation mesh is
# read from it, so nothing is built or cached; a package without it (a map changed since its
# bake) builds the mesh and caches it in the data folder.
# Usage: packed-assets.sh CHASE_EXECUTABLE ASSETS_DIR ASSET_INDEX
set -uo pipefail
chase="$1"
assets="$2"
index="$3"
work="$(mktemp -d)"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

baked="$work/package/assets"
unbaked="$work/unbaked/assets"
mkdir -p "$work/package" "$work/unbaked" "$work/start" "$work/home"
cp -r "$assets" "$baked"
if ! cp "$index" "$baked/AssetIndex.txt"; then
  echo "FAIL no asset index at $index (the build makes it)" >&2
  exit 1
fi
echo 'not JSON: a file the index does not name' >"$baked/Modes/Unindexed.json"
if ! ls "$baked"/NavMeshes/*.bin >/dev/null 2>&1; then
  echo "FAIL no baked navigation mesh among the assets (build/bin/bake-navmeshes makes them)" >&2
  exit 1
fi
cp -r "$baked" "$unbaked"
rm -r "$unbaked/NavMeshes"
chmod -R a-w "$baked" "$unbaked"
# Read-only stops a player's game, not root's: every file's bytes, size, mode and time are
# compared as well.
snapshot() {
  for packed in "$baked" "$unbaked"; do
    (cd "$packed" && find . -printf '%p %y %s %m %T@\n' | sort && find . -type f -exec sha256sum {} + | sort)
  done
}
snapshot >"$work/before"

failures=0
fail() {
  echo "FAIL $1" >&2
  sed 's/^/    /' "$work/stderr" | head -20 >&2
  failures=$((failures + 1))
}
# play NAME PACKED-ASSETS DATA-FOLDER [ARGS...]: a hunter's match on the packed assets;
# DATA-FOLDER is where the settings store (and, without a baked mesh, the navigation cache) must
# end up.
play() {
  local name="$1" packed="$2" data="$3" status
  shift 3
  (cd "$work/start" && env -u XDG_DATA_HOME HOME="$work/home" timeout 120 "$chase" --side enemy --autopilot \
    --seed 7 --verbose --assets "$packed" "$@" >"$work/stdout" 2>"$work/stderr")
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "$name: exit status $status"
  elif ! grep -qF '"outcome":"Win","side":"enemy"' "$work/stdout"; then
    fail "$name: no won match in the summary"
  elif [ ! -s "$data/settings.db" ]; then
    fail "$name: no settings store in $data"
  elif [ "$packed" = "$unbaked" ] && ! ls "$data"/navcache/*.bin >/dev/null 2>&1; then
    fail "$name: no navigation mesh cache in $data/navcache"
  elif [ "$packed" = "$baked" ] && ! grep -qF 'loaded the baked' "$work/stderr"; then
    fail "$name: the baked navigation mesh was not loaded"
  elif [ "$packed" = "$baked" ] && ls "$data"/navcache/*.bin >/dev/null 2>&1; then
    fail "$name: a navigation mesh was built and cached although the package has it baked"
  else
    echo "ok   $name"
  fi
}

play "baked mesh, data folder given" "$baked" "$work/baked-data" --data-dir "$work/baked-data"
play "data folder given" "$unbaked" "$work/data" --data-dir "$work/data"
play "data folder by default (the per-app folder)" "$unbaked" "$work/home/.local/share/chase"
# A second run reads the cache the first one wrote.
play "data folder with a warm cache" "$unbaked" "$work/data" --data-dir "$work/data"

snapshot >"$work/after"
if ! diff -u "$work/before" "$work/after" >&2; then
  echo "FAIL something was written among the packed assets" >&2
  failures=$((failures + 1))
fi
if [ -n "$(ls -A "$work/start")" ]; then
  echo "FAIL files were written into the folder the game was started from:" >&2
  ls -A "$work/start" >&2
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
