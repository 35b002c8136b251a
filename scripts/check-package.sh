#!/usr/bin/env bash
# Builds the Debian package from the release build and checks it: lintian on
# the package, then what it installs, as it lies in the package: both programs,
# the manual pages (rendered with every groff warning on), the completion, the
# desktop entry and the software-centre entry (validated together, offline).
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== release build and package"
cmake --preset release -DVESTRA_WERROR=ON >/dev/null
cmake --build --preset release -j "$(nproc)"
rm -rf build/release/packages
cpack --preset release >/dev/null
debs=(build/release/packages/vestra_*.deb)
deb=${debs[0]}
echo "$deb"
dpkg-deb --field "$deb" Package Version Section Depends

echo "== lintian"
lintian --fail-on error --display-level '>=warning' "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --extract "$deb" "$root"

echo "== contents"
for file in \
  usr/bin/vestra usr/bin/vestra-cli \
  usr/share/man/man1/vestra.1.gz usr/share/man/man1/vestra-cli.1.gz \
  usr/share/bash-completion/completions/vestra-cli \
  usr/lib/udev/rules.d/70-vestra-ftdi.rules \
  usr/share/applications/vestra.desktop \
  usr/share/metainfo/org.lod.vestra.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/vestra.svg \
  usr/share/icons/hicolor/48x48/apps/vestra.png \
  usr/share/doc/vestra/README.md usr/share/doc/vestra/copyright usr/share/doc/vestra/changelog.gz; do
  [[ -e $root/$file ]] || { echo "missing from the package: /$file"; exit 1; }
done
"$root/usr/bin/vestra-cli" --version
"$root/usr/bin/vestra" --version

echo "== manual pages"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(zcat "$page" | groff -ww -z -t -man -Tutf8 2>&1)
  [[ -z $warnings ]] || { printf '%s: groff warns:\n%s\n' "${page##*/}" "$warnings"; exit 1; }
  echo "${page##*/}: no warnings"
done

echo "== desktop entry and software-centre entry"
desktop-file-validate "$root"/usr/share/applications/vestra.desktop
appstreamcli validate-tree --no-net "$root"
echo "== package checked"
