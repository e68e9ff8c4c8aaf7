#!/usr/bin/env python3
"""Markdown notices as plain text for a page that shows text as it is (the
installer's notices page): headings underlined, tables as one line per row
("first cell: the other cells"), list marks as "•", code blocks indented, inline
marks and link syntax taken away. Every word of the document stays.

Usage: markdown_text.py IN.md OUT.txt   (OUT.txt: UTF-8 with a byte-order mark, CRLF)
"""
import re
import sys
import unicodedata

RULE_WIDTH = 60


def inline(text):
    text = re.sub(r"!\[([^\]]*)\]\(([^)]*)\)", r"\1", text)  # pictures: their words
    text = re.sub(r"\[([^\]]+)\]\(([^)\s]+)\)", lambda m: m.group(1) if m.group(1) == m.group(2)
                  else f"{m.group(1)} ({m.group(2)})", text)
    text = re.sub(r"<((?:https?|mailto):[^>\s]+)>", r"\1", text)
    text = re.sub(r"`([^`]*)`", r"\1", text)
    text = re.sub(r"(\*\*|__)(.+?)\1", r"\2", text)
    text = re.sub(r"(?<![\w*])\*(?!\s)(.+?)(?<!\s)\*(?![\w*])", r"\1", text)
    text = re.sub(r"\\([\\`*_{}\[\]()#+\-.!|<>])", r"\1", text)
    return text


def width(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def cells(row):
    row = row.strip()
    if row.startswith("|"):
        row = row[1:]
    if row.endswith("|") and not row.endswith("\\|"):
        row = row[:-1]
    parts = re.split(r"(?<!\\)\|", row)
    return [inline(p.strip()) for p in parts]


def is_separator(row):
    return re.fullmatch(r"\s*\|?\s*:?-{3,}:?\s*(\|\s*:?-{3,}:?\s*)*\|?\s*", row) is not None


def convert(source):
    out = []
    lines = source.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        fence = re.match(r"^\s*(```|~~~)", line)
        if fence:
            i += 1
            while i < len(lines) and not lines[i].strip().startswith(fence.group(1)):
                out.append("    " + lines[i])
                i += 1
            i += 1
            continue
        heading = re.match(r"^(#{1,6})\s+(.*?)\s*#*\s*$", line)
        if heading:
            title = inline(heading.group(2))
            level = len(heading.group(1))
            if out and out[-1] != "":
                out.append("")
            out.append(title)
            if level <= 2:
                out.append(("=" if level == 1 else "-") * max(8, min(RULE_WIDTH, width(title))))
            out.append("")
            i += 1
            continue
        if line.lstrip().startswith("|") and i + 1 < len(lines) and is_separator(lines[i + 1]):
            header = cells(line)
            i += 2
            while i < len(lines) and lines[i].lstrip().startswith("|"):
                row = cells(lines[i])
                rest = [f"{h}: {c}" if h else c for h, c in zip(header[1:], row[1:]) if c]
                out.append("• " + row[0] + (" - " + "; ".join(rest) if rest else ""))
                i += 1
            continue
        bullet = re.match(r"^(\s*)[-*+]\s+(.*)$", line)
        if bullet and not re.fullmatch(r"\s*([-*_])(\s*\1){2,}\s*", line):
            out.append(bullet.group(1) + "• " + inline(bullet.group(2)))
            i += 1
            continue
        if re.fullmatch(r"\s*([-*_])(\s*\1){2,}\s*", line):
            out.append("-" * RULE_WIDTH)
            i += 1
            continue
        quote = re.match(r"^\s*>\s?(.*)$", line)
        out.append(inline(quote.group(1)) if quote else inline(line))
        i += 1
    text = "\n".join(out)
    text = re.sub(r"\n{3,}", "\n\n", text).strip("\n") + "\n"
    return text


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8-sig") as f:
        text = convert(f.read())
    with open(sys.argv[2], "w", encoding="utf-8-sig", newline="\r\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
