#!/usr/bin/env bash
# Renders the program's icon (data/icons/trovegleaner.svg) into the PNG sizes of the hicolor theme that
# menus, task bars and the window use. Run it after changing the SVG and commit the PNGs with it.
# Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" trovegleaner.svg -o "hicolor/${size}x${size}/apps/trovegleaner.png"
done
