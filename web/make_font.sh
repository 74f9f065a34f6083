#!/usr/bin/env bash
# Writes the page's font: Debian's DejaVu Sans Mono cut down to the characters a screen
# cell can hold (CP866 32-255, as the screen model maps them to Unicode), as woff2, with
# its licence beside it. Run it again only when the set or the font changes; the result is
# committed. Needs fonts-dejavu-core, python3-fonttools and python3-brotli.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/deps.sh"
glx_need_packages fonts-dejavu-core python3-fonttools python3-brotli
src=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
out=$top/web/font
mkdir -p "$out"
# The same table as console/cp866.cpp, through Python's codec; 0-31 and 127 are never
# on a screen (no program text holds a control character and the editor takes 32-126).
unicodes=$(/usr/bin/python3 -c '
import sys
chars = bytes(range(32, 256)).decode("cp866")
print(",".join("U+%04X" % ord(c) for c in chars if ord(c) != 127))')
/usr/bin/python3 -m fontTools.subset "$src" --unicodes="$unicodes" --flavor=woff2 \
  --layout-features='' --no-hinting --desubroutinize --name-IDs='*' --drop-tables+=FFTM \
  --output-file="$out/dejavu-sans-mono-cp866.woff2"
# The Bitstream Vera licence, as Debian's package states it.
sed -n '/^Files: \*$/,/^Files: debian/p' /usr/share/doc/fonts-dejavu-core/copyright |
  sed '$d' | sed 's/^ \.$//; s/^ //' > "$out/LICENSE"
ls -l "$out"
