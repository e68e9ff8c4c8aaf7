#!/usr/bin/env bash
# The installer's notices page gets the notices as plain text (scripts/markdown_text.py):
# no Markdown marks left, every word kept, tables one readable line a row.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/in.md" <<'MD'
# 오픈소스 라이선스

Zendri uses **these** parts, see [the site](https://example.org) or <https://example.net>.

## 요약 (Summary)

| Component | Licence | Used for |
|---|---|---|
| Qt 6 | GNU LGPL v3 | the windows \| dialogs |
| zlib | zlib | `compression` |

- Licence: MIT.
  - nested *item*

```
    GNU GENERAL PUBLIC LICENSE
  | not a table |
```
### Small heading
MD
python3 "$root/scripts/markdown_text.py" "$work/in.md" "$work/out.txt"
[ "$(head -c 3 "$work/out.txt" | od -An -tx1 | tr -d ' ')" = "efbbbf" ] || fail "no byte-order mark"
grep -q $'[^\r]$' <(tail -c +4 "$work/out.txt" | sed -n '1p') && fail "lines do not end in CRLF"
tail -c +4 "$work/out.txt" | tr -d '\r' >"$work/plain.txt"
cat >"$work/want.txt" <<'TXT'
오픈소스 라이선스
=================

Zendri uses these parts, see the site (https://example.org) or https://example.net.

요약 (Summary)
--------------

• Qt 6 - Licence: GNU LGPL v3; Used for: the windows | dialogs
• zlib - Licence: zlib; Used for: compression

• Licence: MIT.
  • nested item

        GNU GENERAL PUBLIC LICENSE
      | not a table |

Small heading
TXT
diff -u "$work/want.txt" "$work/plain.txt" || fail "the fixture's text differs"

# The real notices: no heading marks, table rules or bold marks left; every table
# row's first cell is still there.
python3 "$root/scripts/markdown_text.py" "$root/THIRD_PARTY_LICENSES.md" "$work/notices.txt"
tr -d '\r' <"$work/notices.txt" >"$work/notices.plain"
if grep -nE '^#{1,6} |^\|.*\|$|^\s*\|?-{3,}\|' "$work/notices.plain" | grep -v '^[0-9]*:    ' >"$work/left"; then
  cat "$work/left" >&2
  fail "Markdown marks are left in the notices"
fi
grep -E '^\| [^-]' "$root/THIRD_PARTY_LICENSES.md" | grep -v '^| Component' | while IFS='|' read -r _ first _; do
  name=$(echo "$first" | sed 's/^ *//; s/ *$//; s/`//g; s/\*\*//g')
  grep -qF -- "• $name" "$work/notices.plain" || fail "the row of '$name' is missing"
done
echo "ok"
