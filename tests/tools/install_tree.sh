# The files `cmake --install` puts in place, as the Debian package ships them: both
# programs stripped of their .comment section, the manual pages in English and Russian
# gzipped with -9n and free of man's warnings, and the documentation in
# /usr/share/doc/glandiax. Run as: bash install_tree.sh BUILD_DIR SOURCE_DIR
build=$1
source=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
cmake --install "$build" --prefix "$dest/usr" --strip > /dev/null || exit 1
usr=$dest/usr
fail=0
complain() { echo "$*"; fail=1; }

expected="bin/glandiax bin/glandiax-map
  share/man/man1/glandiax.1.gz share/man/man1/glandiax-map.1.gz
  share/man/ru/man1/glandiax.1.gz share/man/ru/man1/glandiax-map.1.gz
  share/doc/glandiax/README share/doc/glandiax/copyright share/doc/glandiax/changelog.gz
  share/doc/glandiax/REVIEW.md share/doc/glandiax/RECORD.md share/doc/glandiax/maps/conclusions.txt"
for svg in "$source"/docs/maps/*.svg; do expected="$expected share/doc/glandiax/maps/${svg##*/}"; done
for f in $expected; do
  [ -f "$usr/$f" ] || complain "missing: /usr/$f"
done

for program in glandiax glandiax-map; do
  readelf -S "$usr/bin/$program" | grep -q '\.comment' && complain "/usr/bin/$program keeps its .comment section"
done

# A gzip header: flags in byte 4 (8: a file name follows), the time stamp in bytes 5-8,
# 2 in byte 9 for the best compression.
while IFS= read -r gz; do
  set -- $(od -An -tx1 -N10 "$gz")
  [ "$4" = 00 ] || complain "${gz#$dest}: the gzip header names the file (not -n)"
  [ "$5$6$7$8" = 00000000 ] || complain "${gz#$dest}: the gzip header has a time stamp (not -n)"
  [ "$9" = 02 ] || complain "${gz#$dest}: not compressed with -9"
done < <(find "$usr" -name '*.gz')

while IFS= read -r page; do
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 > /dev/null)
  [ -z "$warnings" ] || complain "${page#$dest}: $warnings"
done < <(find "$usr/share/man" -name '*.1.gz')

head -n 1 "$usr/share/doc/glandiax/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  complain "copyright: not in the machine-readable format"

exit $fail
