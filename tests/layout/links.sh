#!/usr/bin/env bash
# The libraries link one way, and a test links only what it exercises: read from CMake's
# own graph of a freshly configured tree.
#   links.sh SOURCE_DIR
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake -S "$src" -B "$tmp/b" -G Ninja -DDOR4_BENCH=OFF --graphviz="$tmp/g.dot" >/dev/null

# "a -> b" for every edge between targets of the project (the comments name them).
# The program's edge to the web module is one of build order: it opens the module, and
# links nothing of it.
edges=$(sed -n 's#^ *"node[0-9]*" -> "node[0-9]*".*// \(.*\) -> \(.*\)$#\1 \2#p' "$tmp/g.dot" | grep -v ' webmodule$' | sort -u)
libs="platform platformgui platformui reslibcore reslibplugin reslib formats remotecmd reading gtfs degit stopname sound record windows remote web webmodule app recordrun hy3core"
is_lib() { [[ " $libs " == *" $1 "* ]]; }

lib_edges=$(while read -r a b; do if is_lib "$a" && is_lib "$b"; then echo "$a $b"; fi; done <<<"$edges")
if ! tsort <<<"$lib_edges" >/dev/null 2>"$tmp/tsort"; then
  echo "the libraries link in a cycle:"; cat "$tmp/tsort"; exit 1
fi

# Everything a target links, directly or through others.
closure() {
  local seen=" $1 " todo=("$1") t
  while ((${#todo[@]})); do
    t=${todo[0]}; todo=("${todo[@]:1}")
    while read -r a b; do
      [[ "$a" == "$t" && "$seen" != *" $b "* ]] && { seen+="$b "; todo+=("$b"); }
    done <<<"$edges"
  done
  echo "$seen"
}

fail=0
check() {  # target, then what it must not link
  local t=$1; shift
  local all; all=$(closure "$t")
  grep -qF "label = \"$t\"" "$tmp/g.dot" || { echo "no target $t"; fail=1; return; }
  for bad in "$@"; do
    if [[ "$all" == *"$bad"* ]]; then echo "$t links $bad"; fail=1; fi
  done
}
window_or_audio=(windows app sound SDL2 mecab espeak)
# The remote vocabulary is read without the windows, the hub's front ends, or any sound.
check remotecmd "${window_or_audio[@]}" "remote "
check remotecmd_tst_command "${window_or_audio[@]}" "remote "
# The windows and the sound know nothing of the remote interface above them.
check windows remote
check sound remote
# The web server and its tests are Qt alone: no window, no sound, no remote interface; the
# start-up module connects it through the module webmodule. Nothing below links it.
for t in web web_tst_http web_tst_server web_tst_address; do check "$t" "${window_or_audio[@]}" "remote "; done
check remote " web "
# The program opens the web server as a module at its first serve: it links neither the
# server nor Qt's network library.
for t in app recordrun dor4; do check "$t" " web " Network WebSockets; done
for t in degit_tst_degit stopname_tst_chimei stopname_tst_chimeiscroll formats_tst_dataio formats_tst_tapefile \
         reslib_tst_plugin reslib_tst_dialogs reslib_tst_bytetext platform_tst_platform platform_tst_settingsplace \
         platform_tst_readfile \
         tools_tst_hy3conv tools_tst_programreads tools_tst_sample hy3conv tickettool fault_tst_fault_farefile \
         gtfs gtfs_tst_gtfs fault_tst_fault_gtfs; do
  check "$t" "${window_or_audio[@]}"
done
for t in sound_tst_tape sound_tst_speech sound_tst_sndplay; do check "$t" windows app; done
# The reading layer is text work: no audio, no window, and the sound library sits above it.
for t in reading reading_tst_yomi; do check "$t" windows app sound SDL2 espeak; done
[[ "$(closure sound)" == *" reading "* ]] || { echo "sound does not read through reading"; fail=1; }
# The import is text work below the tools and the program: it links no tool's code.
check gtfs hy3core reslib degit stopname
# What reads text and plays sound shows no window: nothing there links the widget module,
# by itself or through a library below (the message boxes, faces and window shapes are
# platformui's, the companion's dialogs reslib's), nor the GUI module under it.
for t in platform reslibcore formats reading gtfs sound hy3core hy3conv tpsay \
         formats_tst_dataio reading_tst_yomi gtfs_tst_gtfs sound_tst_tape sound_tst_speech; do
  check "$t" Qt6::Widgets Qt6::Gui
done
# The faces and the ticket plug-ins draw, and show no widget: nor does the tool that checks them.
for t in platformgui reslibplugin tickettool; do check "$t" Qt6::Widgets; done
# The encoder stands alone: no window, no sound device, no speech.
for t in record_tst_encoder record_tst_audiotrack; do check "$t" "${window_or_audio[@]}"; done
# The sound library shows no window: none of its sources includes a header of Qt's
# widget module (dialogs live with the windows).
widgets_dir=$(grep -o -- '-isystem [^ ]*/QtWidgets ' "$tmp/b/compile_commands.json" | awk 'NR == 1 { print $2 }')
[[ -d "$widgets_dir" ]] || { echo "no QtWidgets include folder in the build's commands"; fail=1; }
while read -r file header; do
  if [[ -e "$widgets_dir/$header" ]]; then echo "$file includes the widget header $header"; fail=1; fi
done < <(grep -o '^#include <[^>]*>' "$src"/src/sound/*.h "$src"/src/sound/*.cpp | sed 's/:#include <\(.*\)>$/ \1/')
exit $fail
