#!/usr/bin/env bash
# Game code may include platform/ and other game folders, never the engine, the services or a backend library.
src=${1:?usage: check-layering.sh SRC_DIR}
game_dirs=(wallet line shell meta sidegames ads effects framework slice scenes)
bad=0
for d in "${game_dirs[@]}"; do
  [ -d "$src/$d" ] || continue
  hits=$(grep -rnE '#\s*include\s*[<"](engine/|services/|SDL|GL/|epoxy/|btBullet|bullet/|Bullet|sqlite3|curl/)' "$src/$d" || true)
  if [ -n "$hits" ]; then echo "$hits"; bad=1; fi
done
[ $bad = 0 ] && echo "layering ok"
exit $bad
