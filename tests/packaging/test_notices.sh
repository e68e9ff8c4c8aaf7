#!/usr/bin/env bash
# The notices of a program folder follow its files (scripts/notices.py): a complete
# folder gets its notices; a file without a line, a line without a file and a
# missing fragment each stop the build, naming what is wrong.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/dist/plugins" "$work/qt/src/3rdparty/tiny"
touch "$work/dist/app.exe" "$work/dist/runtime.dll" "$work/dist/plugins/a.dll" "$work/dist/readme.md"
cat >"$work/qt/src/3rdparty/tiny/qt_attribution.json" <<'JSON'
{ "Id": "tiny", "Name": "Tiny Library", "QtUsage": "Used in Qt Core.", "License": "MIT License",
  "LicenseId": "MIT", "LicenseFile": "LICENSE", "Copyright": "Copyright (c) 2020 Tiny
Authors" }
JSON
echo "Tiny's own licence text" >"$work/qt/src/3rdparty/tiny/LICENSE"
cat >"$work/manifest.txt" <<'TXT'
title: Notices
app.exe        doc:zlib file:winpthreads
runtime.dll    file:gcc-runtime qt:tiny
plugins/*.dll  file:winpthreads
readme.md      -
texts: GNU General Public License, version 3
TXT
notices() { python3 "$root/scripts/notices.py" "$1" "$work/dist" "$work/out.md" --qt-attributions "$work/qt" 2>"$work/err"; }

notices "$work/manifest.txt" || { cat "$work/err" >&2; fail "a complete folder was refused"; }
for text in "## zlib" "## MinGW-w64 winpthreads" "## GCC runtime libraries" "### Tiny Library" \
            "Tiny's own licence text" "Copyright (c) 2020 Tiny Authors" "## GNU General Public License, version 3" \
            "| MinGW-w64 winpthreads | app.exe, plugins/a.dll |"; do
  grep -qF -- "$text" "$work/out.md" || fail "the notices lack: $text"
done
[ "$(grep -c '^## MinGW-w64 winpthreads' "$work/out.md")" -eq 1 ] || fail "a component needed twice is written twice"

# Each fault stops it, naming the cause.
check_refused() {  # manifest, expected message part, what
  if notices "$1"; then fail "$3 was accepted"; fi
  grep -qF -- "$2" "$work/err" || { cat "$work/err" >&2; fail "$3: the message does not say '$2'"; }
}
touch "$work/dist/plugins/new.dll" "$work/dist/extra.dll"
check_refused "$work/manifest.txt" "extra.dll: shipped, but no line" "a shipped file without notices"
rm "$work/dist/extra.dll"
sed 's/^readme.md.*/readme.md -\ngone.dll file:winpthreads/' "$work/manifest.txt" >"$work/stale.txt"
check_refused "$work/stale.txt" "(gone.dll): matches no file" "a line for a file not shipped"
sed 's/file:gcc-runtime/file:no-such-fragment/' "$work/manifest.txt" >"$work/missing.txt"
check_refused "$work/missing.txt" "file:no-such-fragment" "a missing fragment"
sed 's/qt:tiny/qt:huge/' "$work/manifest.txt" >"$work/noqt.txt"
check_refused "$work/noqt.txt" "qt:huge: no such entry" "an unknown Qt attribution"
echo "PASS"
