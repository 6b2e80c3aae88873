#!/usr/bin/env bash
# Extracts the texts that the code passes to Tr and TrN (or marks with TrMark) into po/quorvane.pot
# and merges them into every translation po/*.po; translate what msgmerge leaves empty or
# fuzzy afterwards.
#   scripts/update-po.sh           update po/quorvane.pot and po/*.po
#   scripts/update-po.sh --check   change nothing; fail when a text of the code is missing
#                                  from po/quorvane.pot or untranslated in a po/*.po
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The version the texts belong to: the product's, from CMakeLists.txt.
version=$(sed -n 's/^project(Quorvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

extract() {
  # The program's sources; tests, fuzz targets and benchmarks translate nothing.
  find app assoc crash link platform ui \( -name '*.cpp' -o -name '*.h' \) -not -path '*/tests/*' |
    LC_ALL=C sort |
    xgettext --files-from=- --language=C++ --from-code=UTF-8 --keyword --keyword=Tr --keyword=TrMark --keyword=TrN:1,2 \
      --add-location=file --package-name=Quorvane --package-version="$version" --output="$1"
}

if [ "${1:-}" = --check ]; then
  pot=$(mktemp --suffix=.pot)
  trap 'rm -f "$pot"' EXIT
  extract "$pot"
  status=0
  msgcmp --use-untranslated po/quorvane.pot "$pot" || { echo "po/quorvane.pot lacks texts: run scripts/update-po.sh" >&2; status=1; }
  for po in po/*.po; do
    msgcmp "$po" "$pot" || { echo "$po lacks translations" >&2; status=1; }
  done
  exit $status
fi

extract po/quorvane.pot
for po in po/*.po; do
  msgmerge --quiet --update --backup=none "$po" po/quorvane.pot
  msgattrib --no-obsolete --output-file="$po" "$po"
done
echo "updated po/quorvane.pot and $(ls po/*.po | wc -l) translation(s)"
