# Shared by scripts/run and scripts/test: install what is missing, then configure and build.
# Sourced, not run. Quiet when everything is already there; every step that takes a while
# says what it does, where its log goes, and how far it is.
#   BUILD_DIR      the build folder (build)
#   BUILD_JOBS     how many compile jobs run at once (the number of cores)
#   BUILD_TARGETS  what to build (everything); scripts/run builds only the programs
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

build_dir=${BUILD_DIR:-build}
build_jobs=${BUILD_JOBS:-$(nproc)}
mkdir -p "$build_dir"

# Reads a step's output from standard input, keeps all of it in the log $1, and shows how
# far the step $2 is: on a terminal one line that changes in place, elsewhere a line at
# every tenth. Understands apt's status lines, Ninja's and Make's progress and CMake's
# configure messages. $3, when given, is said before the first progress line (and the
# time taken after the last), so that a step with nothing to do stays quiet.
show_progress() {
  local log=$1 label=$2 header=${3:-} line pct shown=-1 text tty=0 width=80 start=$SECONDS out phase='' kind
  if [ -t 2 ]; then tty=1; width=$(tput cols 2>/dev/null || echo 80); fi
  exec {out}>>"$log"
  while IFS= read -r line; do
    printf '%s\n' "$line" >&$out
    pct='' text='' kind=''
    if [[ $line =~ ^(dl|pm)status:[^:]*:([0-9]+)(\.[0-9]+)?:(.*)$ ]]; then
      pct=${BASH_REMATCH[2]}
      if [ "${BASH_REMATCH[1]}" = dl ]; then kind="downloading"; else kind="unpacking and setting up"; fi
      text=${BASH_REMATCH[4]}
    elif [[ $line == *"] Re-checking globbed directories..." ]]; then
      continue   # CMake's check before every build, also when nothing is to be done
    elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\ (.*)$ ]]; then
      pct=$((100 * BASH_REMATCH[1] / BASH_REMATCH[2]))
      text="[${BASH_REMATCH[1]}/${BASH_REMATCH[2]}] ${BASH_REMATCH[3]}"
    elif [[ $line =~ ^\[\ *([0-9]+)%\]\ (.*)$ ]]; then
      pct=${BASH_REMATCH[1]} text=${BASH_REMATCH[2]}
    elif [[ $line =~ ^--\ (.*)$ ]]; then
      text=${BASH_REMATCH[1]}
    else
      continue
    fi
    if [ -n "$header" ]; then echo "$header" >&2; header=''; fi
    # apt counts from 0 again for each phase.
    if [ "$kind" != "$phase" ]; then phase=$kind shown=-1; fi
    if [ $tty = 1 ]; then
      text="$label: ${pct:+$pct% }$text"
      printf '\r\033[K%s' "${text:0:$((width - 1))}" >&2
    elif [ -n "$pct" ] && [ $((pct / 10)) -gt $shown ]; then
      shown=$((pct / 10))
      echo "$label: ${kind:+$kind }$pct%" >&2
    fi
  done
  exec {out}>&-
  if [ $tty = 1 ]; then printf '\r\033[K' >&2; fi
  if [ -n "${3:-}" ] && [ -z "$header" ]; then echo "$label took $((SECONDS - start)) s" >&2; fi
}

# Shows the last lines of a failed step's log and ends.
step_failed() {
  grep -v -E '^(\[[0-9]+/[0-9]+\] |(dl|pm)status:)' "$1" | tail -n 80 >&2
  echo "$2 failed; the whole log is in $1" >&2
  exit 1
}

missing=()
while read -r pkg; do
  [ -z "$pkg" ] && continue
  case "$pkg" in \#*) continue ;; esac
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done < scripts/deps.txt

if [ ${#missing[@]} -gt 0 ]; then
  log=$build_dir/packages.log
  : >"$log"
  echo "Installing ${#missing[@]} Debian package(s): ${missing[*]} (log in $log)"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  echo "Updating the package lists..."
  "${sudo[@]}" apt-get update -q >>"$log" 2>&1 || step_failed "$log" "apt-get update"
  # apt's machine-readable status lines carry the percentages (on standard output: sudo
  # would close any other descriptor).
  { "${sudo[@]}" apt-get install -y -q --no-install-recommends -o APT::Status-Fd=1 "${missing[@]}" 2>&1 |
      show_progress "$log" "Installing"; } || step_failed "$log" "Installing the packages"
fi

cmake_args=(-S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${EXTRA_CMAKE_ARGS:-})
log=$build_dir/configure.log
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  : >"$log"
  echo "Configuring $build_dir/ (log in $log)"
  { cmake "${cmake_args[@]}" 2>&1 | show_progress "$log" "Configuring"; } || step_failed "$log" "Configuring"
elif [ -n "${EXTRA_CMAKE_ARGS:-}" ]; then
  # A configured tree takes its extra options again in a moment: quietly.
  cmake "${cmake_args[@]}" >"$log" 2>&1 || step_failed "$log" "Configuring"
fi

read -r -a targets <<<"${BUILD_TARGETS:-}"
log=$build_dir/build.log
: >"$log"
{ cmake --build "$build_dir" --parallel "$build_jobs" ${targets[@]:+--target "${targets[@]}"} 2>&1 |
    show_progress "$log" "Building" \
      "Building ${targets[*]:-everything} in $build_dir/ with $build_jobs jobs (BUILD_JOBS sets them; log in $log)"; } ||
  step_failed "$log" "The build"
