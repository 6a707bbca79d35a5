#!/usr/bin/env bash
# The board's pages in a real browser: starts dor4 with its web server on a free port
# (offscreen, on the sample data) and drives the system's chromium headless through the
# DevTools protocol with puppeteer-core, installed here with npm from the lock file.
#   browser.sh DOR4 SOURCE_DIR BUILD_DIR
set -u
exe=$(realpath "$1") src=$(realpath "$2") build=$(realpath "$3")
here=$src/tests/web
skip() { echo "SKIP: $*"; exit 77; }

command -v node >/dev/null || skip "node is not installed (Debian package nodejs)"
command -v npm >/dev/null || skip "npm is not installed (Debian package npm)"
chromium=$(command -v chromium || command -v chromium-browser) || skip "chromium is not installed"
[ -x "$exe" ] || { echo "FAIL: $exe is not an executable"; exit 1; }

# The modules live in the build folder, installed again only when the lock file changes.
mods=$build/web-node
if ! cmp -s "$here/package-lock.json" "$mods/package-lock.json" || [ ! -d "$mods/node_modules/puppeteer-core" ]; then
    mkdir -p "$mods"
    cp "$here/package.json" "$here/package-lock.json" "$mods/"
    ( cd "$mods" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts >"$mods/npm.log" 2>&1 ) ||
        skip "npm ci could not install puppeteer-core (see $mods/npm.log)"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each test file runs the program itself (pages.mjs starts and restarts it).
NODE_PATH=$mods/node_modules DOR4=$exe DOR4_SAMPLE=$src/sample WORK=$work CHROMIUM=$chromium \
    node "$here/pages.mjs"
