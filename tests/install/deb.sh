#!/usr/bin/env bash
# The Debian package: CPack builds it from the build folder; it must carry the programs,
# depend on the libraries they link and on the data packages they open at run time, and
# lintian must find no error in it.
#   deb.sh BUILD_DIR NAME
set -u
build=$1 name=$2
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../support/fail.sh"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/log" 2>&1 || { cat "$work/log"; fail "cpack"; }
deb=$(ls "$work"/${name}_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no ${name}_*.deb made"
depends=$(dpkg-deb -f "$deb" Depends)
for pkg in fonts-dseg fonts-ipafont-gothic fonts-ipafont-mincho timgm6mb-soundfont espeak-ng-data mecab-ipadic-utf8 \
           libqt6widgets6 libsdl2-mixer-2.0-0 libespeak-ng1 libmecab2 libavcodec59 libavformat59 libavutil57 \
           libswscale6 libswresample4 libzip4; do
  [[ ", $depends," == *", $pkg"[\ ,]* ]] || fail "the package does not depend on $pkg: $depends"
done
dpkg-deb -c "$deb" | grep -q " \./usr/bin/$name\$" || fail "no /usr/bin/$name in the package"
dpkg-deb -c "$deb" | grep -q " \./usr/share/$name/sample/1\.hy3\$" || fail "no sample data in the package"
dpkg-deb -c "$deb" | grep -q " \./usr/lib/.*$name/$name-web\.so\$" || fail "no web server module in the package"
lintian --fail-on error "$deb" >"$work/lintian" 2>&1
status=$?
grep -E '^[EW]:' "$work/lintian"
[ $status = 0 ] || fail "lintian found errors"
echo "PASS: $(basename "$deb"), lintian: no errors, $(grep -c '^W:' "$work/lintian") warnings"
