#!/usr/bin/env python3
"""Writes the open-source notices of a program folder from what the folder holds.

    notices.py MANIFEST DIST OUT [--qt-attributions DIR] [--var NAME=VALUE ...]

MANIFEST lists, line by line, a file pattern of the program folder (shell-style,
relative, '/' between folders) and the components whose notices that file needs:

    Qt6Core.dll   file:qt-windows qt:pcre2 qt:zlib
    zendri.exe    doc:nlohmann/json doc:libzip
    icon.ico      -

  doc:HEADING   a "## HEADING" section of THIRD_PARTY_LICENSES.md
  file:NAME     resources/notices/NAME.md
  qt:ID         a qt_attribution.json entry of Qt's source (code that Qt's DLLs
                carry from other projects), with its licence file
  -             nothing from anyone else

and, on lines of their own, "texts: HEADING; HEADING" (licence texts of
THIRD_PARTY_LICENSES.md appended at the end) and "title:" / "intro:" lines.

The build fails (exit status 1, a line per fault) when a file of the folder has
no line, when a line matches no file (the notices would name something that is
not shipped), or when a named section, fragment or attribution is missing.
{name} in the fragments is replaced by --var values.

    notices.py --collect-qt SOURCE DEST

copies every qt_attribution.json of Qt's source tree SOURCE, with the licence
files it names, into DEST (kept with Qt for Windows for the step above).
"""
import argparse
import fnmatch
import json
import os
import re
import shutil
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def doc_sections(path):
    """The '## ' sections of a Markdown file, by heading, with their text."""
    sections, heading, lines = {}, None, []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                if heading is not None:
                    sections[heading] = "".join(lines).rstrip() + "\n"
                heading, lines = line[3:].strip(), [line]
            elif heading is not None:
                lines.append(line)
    if heading is not None:
        sections[heading] = "".join(lines).rstrip() + "\n"
    return sections


def qt_attributions(folder):
    """Every qt_attribution.json entry under `folder`, by Id, with its folder."""
    entries = {}
    for root, _dirs, files in os.walk(folder):
        if "qt_attribution.json" not in files:
            continue
        with open(os.path.join(root, "qt_attribution.json"), encoding="utf-8") as f:
            data = json.loads(f.read(), strict=False)
        for entry in data if isinstance(data, list) else [data]:
            entries[entry.get("Id", "")] = (entry, root)
    return entries


def qt_section(entry, root):
    name = entry.get("Name", entry.get("Id"))
    out = [f"### {name}\n\n"]
    usage = " ".join(entry.get("QtUsage", "").split())
    if usage:
        out.append(f"- Used in Qt: {usage}\n")
    out.append(f"- Licence: {entry.get('License', entry.get('LicenseId', ''))}\n")
    if entry.get("Version"):
        out.append(f"- Version: {entry['Version']}\n")
    copyright_text = " ".join(str(entry.get("Copyright", "")).split())
    if copyright_text:
        out.append(f"- Copyright: {copyright_text}\n")
    if entry.get("Homepage"):
        out.append(f"- Site: {entry['Homepage']}\n")
    for licence_file in (entry.get("LicenseFile") or "").split():
        path = os.path.join(root, licence_file)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read().replace("```", "'''").rstrip()
        out.append(f"\n```\n{text}\n```\n")
    return "".join(out) + "\n"


def collect_qt(source, dest):
    count = 0
    for root, _dirs, files in os.walk(source):
        if "qt_attribution.json" not in files:
            continue
        relative = os.path.relpath(root, source)
        os.makedirs(os.path.join(dest, relative), exist_ok=True)
        shutil.copy(os.path.join(root, "qt_attribution.json"), os.path.join(dest, relative))
        with open(os.path.join(root, "qt_attribution.json"), encoding="utf-8") as f:
            data = json.loads(f.read(), strict=False)
        for entry in data if isinstance(data, list) else [data]:
            for licence_file in (entry.get("LicenseFile") or "").split():
                path = os.path.normpath(os.path.join(root, licence_file))
                if os.path.isfile(path):
                    target = os.path.join(dest, os.path.relpath(path, source))
                    os.makedirs(os.path.dirname(target), exist_ok=True)
                    shutil.copy(path, target)
        count += 1
    if count == 0:
        print(f"notices: no qt_attribution.json under {source}", file=sys.stderr)
        return 1
    return 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--collect-qt":
        return collect_qt(sys.argv[2], sys.argv[3])
    parser = argparse.ArgumentParser()
    parser.add_argument("manifest")
    parser.add_argument("dist")
    parser.add_argument("out")
    parser.add_argument("--qt-attributions")
    parser.add_argument("--var", action="append", default=[])
    args = parser.parse_args()
    variables = dict(v.split("=", 1) for v in args.var)

    faults = []
    rules, texts, title, intro = [], [], "Open-source notices", []
    with open(args.manifest, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("texts:"):
                texts += [t.strip() for t in line[6:].split(";") if t.strip()]
            elif line.startswith("title:"):
                title = line[6:].strip()
            elif line.startswith("intro:"):
                intro.append(line[6:].strip())
            else:
                pattern, *components = line.split()
                rules.append((pattern, components, number))

    shipped = sorted(
        os.path.relpath(os.path.join(root, name), args.dist).replace(os.sep, "/")
        for root, _dirs, files in os.walk(args.dist)
        for name in files)
    used_rules = set()
    needed = []  # components in the order of the manifest's lines
    files_of = {}
    matched = []
    for path in shipped:
        matching = [index for index, rule in enumerate(rules) if fnmatch.fnmatchcase(path, rule[0])]
        if not matching:
            faults.append(f"{path}: shipped, but no line of {os.path.basename(args.manifest)} names its notices")
        else:
            matched.append((matching[0], path))
    for index, path in sorted(matched):
        pattern, components, number = rules[index]
        used_rules.add(number)
        for component in components:
            if component == "-":
                continue
            if component not in files_of:
                needed.append(component)
                files_of[component] = []
            files_of[component].append(path)
    for pattern, _components, number in rules:
        if number not in used_rules:
            faults.append(f"line {number} ({pattern}): matches no file of the program folder")

    sections = doc_sections(os.path.join(ROOT, "THIRD_PARTY_LICENSES.md"))
    attributions = qt_attributions(args.qt_attributions) if args.qt_attributions else {}
    own, from_qt = [], []
    for component in needed:
        kind, _, name = component.partition(":")
        if kind == "doc":
            if name in sections:
                own.append((component, sections[name]))
            else:
                faults.append(f"{component}: no '## {name}' section in THIRD_PARTY_LICENSES.md")
        elif kind == "file":
            path = os.path.join(ROOT, "resources", "notices", name + ".md")
            if os.path.isfile(path):
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                for key, value in variables.items():
                    text = text.replace("{" + key + "}", value)
                left = re.findall(r"\{[a-z_]+\}", text)
                if left:
                    faults.append(f"{component}: no value for {', '.join(sorted(set(left)))}")
                own.append((component, text.rstrip() + "\n"))
            else:
                faults.append(f"{component}: {path} is missing")
        elif kind == "qt":
            if not args.qt_attributions:
                faults.append(f"{component}: Qt's attributions were not given (--qt-attributions)")
            elif name in attributions:
                entry, root = attributions[name]
                try:
                    from_qt.append((entry, root, qt_section(entry, root)))
                except OSError as e:
                    faults.append(f"{component}: its licence file cannot be read ({e})")
            else:
                faults.append(f"{component}: no such entry in Qt's qt_attribution.json files")
        else:
            faults.append(f"{component}: unknown kind (doc:, file:, qt: or -)")
    for heading in texts:
        if heading not in sections:
            faults.append(f"texts: no '## {heading}' section in THIRD_PARTY_LICENSES.md")

    if faults:
        for fault in faults:
            print(f"notices: {fault}", file=sys.stderr)
        return 1

    out = [f"# {title}\n\n"]
    out += [f"{line}\n\n" for line in intro]
    out.append("## 요약 (Summary)\n\n| Component | Files |\n|---|---|\n")
    for component in needed:
        kind, _, name = component.partition(":")
        if kind == "qt":
            entry = attributions[name][0]
            label = f"{entry.get('Name', name)} (inside Qt)"
            files = sorted(set(files_of[component]))
        else:
            text = next(text for owner, text in own if owner == component)
            label = next((line[3:] for line in text.splitlines() if line.startswith("## ")), name)
            files = sorted(set(files_of[component]))
        shown = ", ".join(files[:4]) + (f" and {len(files) - 4} more" if len(files) > 4 else "")
        out.append(f"| {label} | {shown} |\n")
    out.append("\n")
    out += [text + "\n" for _component, text in own]
    if from_qt:
        out.append("## Code from other projects inside the Qt DLLs\n\n"
                   "Qt's DLLs carry code from the projects below, compiled in from Qt's source; "
                   "their notices follow as Qt's source gives them.\n\n")
        out += [section for _entry, _root, section in from_qt]
    out += [sections[heading] + "\n" for heading in texts]
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(out).rstrip() + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
