#!/usr/bin/env bash
# Photographs every dialog of the gallery on a display of its own, as
# tests/framework/screenshot.sh photographs a program: the pictures
# "<template>-<name>.png" and the listing gallery.txt go into the folder.
# Fails unless every picture the listing names was written.
# Usage: screenshot.sh dialog_gallery.exe FOLDER
set -euo pipefail
program=$1
folder=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

mkdir -p "$folder"
rm -f "$folder"/*.png "$folder/gallery.txt"
bash "$here/../framework/screenshot.sh" "$program" "$folder/gallery.txt"
while read -r picture _; do
  if [ ! -s "$folder/$picture" ]; then
    echo "screenshot: $picture was not written" >&2
    exit 1
  fi
done <"$folder/gallery.txt"
echo "screenshot: $(wc -l <"$folder/gallery.txt") pictures in $folder"
