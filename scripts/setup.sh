# Shared by scripts/run and scripts/test: install what is missing, then configure and build.
# Sourced, not run. Quiet when everything is already there.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

missing=()
while read -r pkg; do
  [ -z "$pkg" ] && continue
  case "$pkg" in \#*) continue ;; esac
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done < scripts/deps.txt

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build_dir=${BUILD_DIR:-build}
cmake_args=(-S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${EXTRA_CMAKE_ARGS:-})
if [ ! -f "$build_dir/CMakeCache.txt" ] || [ -n "${EXTRA_CMAKE_ARGS:-}" ]; then
  cmake "${cmake_args[@]}" >/dev/null
fi
mkdir -p "$build_dir"
if ! cmake --build "$build_dir" --parallel "$(nproc)" >"$build_dir/build.log" 2>&1; then
  grep -v -E '^\[[0-9]+/[0-9]+\] ' "$build_dir/build.log" | tail -n 80
  echo "Build failed; the whole log is in $build_dir/build.log" >&2
  exit 1
fi
