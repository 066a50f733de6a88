#!/usr/bin/env bash
# Fails when a folder includes from one it must not know. The folders stand in
# layers, each knowing only those below it: foundation < irc < model < services <
# client < the rest; vellix knows only foundation/lib, the framework knows no
# protocol and no application, and the dialogs reach the shell only through their
# own interface. Prints every forbidden include as file:line.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# What each folder may include besides itself.
declare -A allowed=(
  [foundation]=""
  [irc]="foundation"
  [model]="foundation irc"
  [services]="foundation irc model"
  [client]="foundation irc model services"
  [vellix]="foundation/lib"
  [framework]="foundation"
  [appearance]="foundation irc vellix framework res"
  [dialogs]="foundation irc model services client vellix appearance framework res"
  [app]="foundation irc model services client vellix appearance framework dialogs res"
)

status=0
for folder in "${!allowed[@]}"; do
  while IFS= read -r hit; do
    # hit is file:line:#include "path"
    path=${hit#*\"}
    path=${path%%\"*}
    ok=0
    for prefix in "$folder" ${allowed[$folder]}; do
      case "$path" in "$prefix"/*) ok=1 ;; esac
    done
    # Only includes rooted at a folder of the tree are judged.
    top=${path%%/*}
    if [ "$ok" = 0 ] && [ "$top" != "$path" ] && [ -d "$top" ]; then
      echo "layers: $hit" >&2
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$folder" \
             --include='*.h' --include='*.cpp' --include='*.c' --include='*.rc' 2>/dev/null)
done
[ "$status" = 0 ] || echo "layers: a folder includes from one above it or beside it (see scripts/check-layers.sh)" >&2
exit $status
