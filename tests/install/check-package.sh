#!/usr/bin/env bash
# Builds the Debian package from the tree of the installed layout and checks it: the files a
# desktop installation needs are in it, the dependencies were found, the desktop entry and the
# AppStream data validate, and lintian finds nothing that is not explained in the package's
# own overrides.
# Usage: check-package.sh TREE
set -euo pipefail
tree=$1
work=$(mktemp -d /tmp/dawnbell-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

(cd "$tree" && cpack -G DEB -D CPACK_OUTPUT_FILE_PREFIX="$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
debs=("$work"/out/dawnbell_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { cat "$work/cpack.log"; echo "FAIL: no package"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for path in /usr/bin/dawnbell /usr/libexec/dawnbell/dawnbell-wake \
  /usr/share/dawnbell/Langs/en.txt /usr/share/dawnbell/Langs/de.txt \
  /usr/share/dawnbell/Sounds/Flute.mp3 /usr/share/applications/dawnbell.desktop \
  /usr/share/icons/hicolor/scalable/apps/dawnbell.svg \
  /usr/share/metainfo/org.dawnbell.dawnbell.metainfo.xml /usr/share/man/man1/dawnbell.1.gz \
  /usr/share/doc/dawnbell/copyright /usr/share/doc/dawnbell/changelog.gz; do
  grep -qx "$path" "$work/files" || fail "missing $path"
done
for size in 16 24 32 48 64 128 256; do
  grep -qx "/usr/share/icons/hicolor/${size}x${size}/apps/dawnbell.png" "$work/files" \
    || fail "missing the ${size} pixel icon"
done
# Every language file and built-in sound of the source tree.
root=$(cd "$(dirname "$0")/../.." && pwd)
for file in "$root"/data/Langs/*.txt "$root"/data/Sounds/*.mp3; do
  folder=$(basename "$(dirname "$file")")
  grep -qx "/usr/share/dawnbell/$folder/$(basename "$file")" "$work/files" \
    || fail "missing $folder/$(basename "$file")"
done
echo "files: $(grep -cv '/$' "$work/files")"

# The library scan found the libraries the program links; what it loads at run time is named.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libc6 libqt6core6 libqt6widgets6 libgstreamer1.0-0 libpulse0 gstreamer1.0-plugins-good libcap2-bin; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done
dpkg-deb -I "$deb" postinst >/dev/null || fail "no postinst"

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/dawnbell.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.dawnbell.dawnbell.metainfo.xml" \
  || fail "AppStream data"
for size in 16 24 32 48 64 128 256; do
  info=$(file -b "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/dawnbell.png")
  grep -q "PNG image data, $size x $size" <<<"$info" || fail "${size} pixel icon is $info"
done

# Lintian as a build machine runs it; as root it says so, which is no finding.
if ! lintian --fail-on error,warning --info "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian"
fi
grep -v "^running with root privileges is not recommended" "$work/lintian.log" || true

exit $failed
