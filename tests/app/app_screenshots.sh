#!/usr/bin/env bash
# Runs the application's screenshot program on a display of its own
# (tests/framework/screenshot.sh) and fails unless it wrote every picture named.
# Usage: app_screenshots.sh PROGRAM.exe FOLDER NAME...   (the pictures are FOLDER/NAME.png)
set -euo pipefail
program=$1
folder=$2
shift 2
mkdir -p "$folder"
bash "$(dirname "${BASH_SOURCE[0]}")/../framework/screenshot.sh" "$program" "$folder/$1.png"
missing=0
for name in "$@"; do
  if [ ! -s "$folder/$name.png" ]; then
    echo "app_screenshots: $folder/$name.png was not written" >&2
    missing=1
  fi
done
exit $missing
