#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: the programs with their manual pages, the sample
# data as the source tree has it, the documents, the menu entry, the icon and the AppStream
# metadata; the menu entry and the metadata checked by their validators where installed.
#   tree.sh BUILD_DIR SOURCE_DIR NAME PROGRAM...
set -u
build=$1 src=$2 name=$3
shift 3
programs=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
p=$work/prefix
source "$(dirname "${BASH_SOURCE[0]}")/../support/fail.sh"
fail_goes_on=1

cmake --install "$build" --prefix "$p" >"$work/log" 2>&1 || { cat "$work/log"; echo "FAIL: cmake --install"; exit 1; }

for prog in "${programs[@]}"; do
  [ -x "$p/bin/$prog" ] || fail "no program bin/$prog"
  man=$p/share/man/man1/$prog.1.gz
  if [ ! -f "$man" ]; then fail "no manual page for $prog"; continue; fi
  zcat "$man" >"$work/page" || { fail "$man is not gzip"; continue; }
  grep -q '^\.SH NAME' "$work/page" && grep -qF '\-\-help' "$work/page" || fail "$prog's manual page has no NAME or options"
done

# Every sample file the source tree keeps, byte for byte.
sample=$p/share/$name/sample
count=0
while IFS= read -r -d '' f; do
  rel=${f#"$src/sample/"}
  case "$rel" in .git*) continue ;; esac
  cmp -s "$f" "$sample/$rel" || fail "sample/$rel not installed as it is"
  count=$((count + 1))
done < <(find "$src/sample" -type f -print0)
[ -f "$sample/1.hy3" ] && [ -f "$sample/1tp.csv" ] || fail "no route 1 in the installed sample"
[ -e "$sample/.gitattributes" ] && fail "the sample's .gitattributes was installed"

# The voice Open JTalk speaks with, byte for byte, with the licence texts it must carry.
for f in tohoku-f01-neutral.htsvoice tohoku-f01-happy.htsvoice COPYRIGHT.txt README.md; do
  cmp -s "$src/data/voices/tohoku-f01/$f" "$p/share/$name/voices/tohoku-f01/$f" || fail "voices/tohoku-f01/$f not installed as it is"
done
grep -q "Tohoku University" "$p/share/doc/$name/copyright" || fail "the copyright file does not credit the voice"

doc=$p/share/doc/$name
for f in README.md docs/hy3.md docs/tpcsv.md docs/dia.md docs/in4.md docs/4SP.md docs/gtfs.md docs/limits.md docs/remote.md docs/first-run.png copyright; do
  [ -s "$doc/$f" ] || fail "no $f in share/doc/$name"
done
# The remote interface's introspection, where D-Bus tools look for it.
xml=$p/share/dbus-1/interfaces/jp.nanahoshi.$name.Remote.xml
grep -q "<interface name=\"jp.nanahoshi.$name.Remote\">" "$xml" 2>/dev/null || fail "no D-Bus interface file $xml"

# Every relative link of the installed README and documents reaches an installed file, and
# a link to a heading (file.md#heading) reaches a heading of that name.
slug() { tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'; }
links=0
while IFS= read -r -d '' md; do
  while IFS= read -r target; do
    case "$target" in http://* | https://* | mailto:* | "") continue ;; esac
    file=${target%%#*}
    anchor=${target#"$file"}
    anchor=${anchor#\#}
    path=$(dirname "$md")/$file
    [ -z "$file" ] && path=$md
    links=$((links + 1))
    if [ ! -f "$path" ]; then
      fail "${md#"$doc/"} links to $target, which is not installed"
    elif [ -n "$anchor" ]; then
      grep -E '^#+ ' "$path" | sed -E 's/^#+ //' | slug | grep -qxF "$anchor" ||
        fail "${md#"$doc/"} links to $target: no such heading"
    fi
  done < <(grep -oE '\]\([^) ]+\)' "$md" | sed -E 's/^\]\(//; s/\)$//')
done < <(find "$doc" -name '*.md' -print0)
[ "$links" -ge 7 ] || fail "only $links document links found: the README's links were not read"
gzip -t "$doc/changelog.gz" 2>/dev/null || fail "no compressed change log"

desktop=$p/share/applications/$name.desktop
[ -f "$desktop" ] || fail "no menu entry"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$p/bin/$exec_name" ] || fail "the menu entry runs '$exec_name', which is not installed"
[ -f "$p/share/icons/hicolor/scalable/apps/$icon.svg" ] && [ -f "$p/share/icons/hicolor/256x256/apps/$icon.png" ] ||
  fail "no icon '$icon'"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the menu entry"
else
  echo "desktop-file-validate is not installed: the menu entry is not validated"
fi

metainfo=$(ls "$p"/share/metainfo/*.metainfo.xml 2>/dev/null | head -1)
if [ -z "$metainfo" ]; then
  fail "no AppStream metadata"
else
  grep -q "<launchable type=\"desktop-id\">$name.desktop</launchable>" "$metainfo" || fail "the metadata names another menu entry"
  grep -q '<screenshot type="default">' "$metainfo" || fail "the metadata has no screenshot"
  for tag in '<developer id=' '<url type="homepage">' '<project_license>'; do
    grep -q "$tag" "$metainfo" || fail "the metadata has no $tag"
  done
  if command -v appstreamcli >/dev/null; then
    said=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli refuses the metadata: $said"
    # Notes (I:) of tags newer than the validator may stand; warnings and errors may not.
    ! grep -q '^[WE]:' <<<"$said" || fail "appstreamcli warns: $said"
  else
    echo "appstreamcli is not installed: the metadata is not validated"
  fi
fi

[ "$failures" = 0 ] || exit 1
echo "PASS: ${#programs[@]} programs with manual pages, $count sample files, documents with $links working links, menu entry, metadata"
