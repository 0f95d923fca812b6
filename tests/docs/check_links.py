#!/usr/bin/env python3
"""Checks the documentation's links: every relative link of README.md and docs/*.md leads to a file
(and a link with #anchor to a heading of it), every docs/*.md is linked from README.md, and every
docs/<name>.md that a source, script or comment of the tree names exists.

Usage: check_links.py SOURCE_DIR
Prints one line per fault and "doc links: FAILED" (exit 1), or "doc links: ok" (exit 0)."""
import os
import re
import sys

# Inline links [text](target) and reference definitions [label]: target.
INLINE_LINK = re.compile(r"\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^()\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE_LINK = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1")
DOCS_MENTION = re.compile(r"(?<![\w./-])docs/([A-Za-z0-9_.-]+\.md)")
# Folders the tree check passes over: build output, version control, outside material.
SKIPPED_FOLDERS = {".git", "build", "node_modules", "__pycache__"}
# Markdown is not among them: its links are checked as links.
TEXT_SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp", ".py", ".sh", ".cmake", ".txt", ".json", ".sui",
                 ".src", ".prc", ".sus", ".xml", ".input", ".script", ".yml", ".yaml", ""}


def slug(heading):
    """The anchor a heading gets: lower case, punctuation dropped, blanks as hyphens."""
    text = re.sub(r"`([^`]*)`", r"\1", heading.strip()).lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def markdown_lines(path):
    """The lines of a markdown file outside fenced and indented code blocks: number, the line with its
    code spans blanked, the line as written."""
    lines = []
    fence = None
    previous_blank = True
    in_indented = False
    with open(path, encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            line = line.rstrip("\n")
            stripped = line.lstrip()
            if fence:
                if stripped.startswith(fence):
                    fence = None
                continue
            if stripped.startswith("```") or stripped.startswith("~~~"):
                fence = stripped[:3]
                continue
            if line.startswith("    ") and (previous_blank or in_indented) and not stripped.startswith(("-", "*", "|")):
                in_indented = True
                previous_blank = False
                continue
            in_indented = in_indented and line.startswith("    ")
            previous_blank = not stripped
            lines.append((number, CODE_SPAN.sub("", line), line))
    return lines


def anchors(path):
    found = set()
    counts = {}
    for _, _, line in markdown_lines(path):
        match = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not match:
            continue
        base = slug(match.group(1))
        count = counts.get(base, 0)
        counts[base] = count + 1
        found.add(base if count == 0 else f"{base}-{count}")
    return found


def check_file(source_dir, path, faults, linked):
    shown = os.path.relpath(path, source_dir)
    for number, line, _ in markdown_lines(path):
        targets = [m.group(1) for m in INLINE_LINK.finditer(line)]
        reference = REFERENCE_LINK.match(line)
        if reference:
            targets.append(reference.group(1))
        for target in targets:
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):  # http:, https:, mailto:
                continue
            file_part, _, anchor = target.partition("#")
            resolved = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            if not os.path.exists(resolved):
                faults.append(f"{shown}:{number}: link to {target}: no such file")
                continue
            linked.add(resolved)
            if anchor and resolved.endswith(".md") and anchor not in anchors(resolved):
                faults.append(f"{shown}:{number}: link to {target}: no heading #{anchor}")


def check_tree_mentions(source_dir, faults):
    docs = os.path.join(source_dir, "docs")
    for folder, subfolders, files in os.walk(source_dir):
        # A folder with a README.md and a docs/ folder of its own (a test's fixture) is checked on its own.
        subfolders[:] = sorted(s for s in subfolders if s not in SKIPPED_FOLDERS and not s.startswith("build")
                               and not (os.path.isfile(os.path.join(folder, s, "README.md"))
                                        and os.path.isdir(os.path.join(folder, s, "docs"))))
        for name in sorted(files):
            if os.path.splitext(name)[1] not in TEXT_SUFFIXES:
                continue
            path = os.path.join(folder, name)
            try:
                with open(path, encoding="utf-8") as handle:
                    text = handle.read()
            except (UnicodeDecodeError, OSError):
                continue
            for number, line in enumerate(text.splitlines(), 1):
                for name in sorted({m.group(1) for m in DOCS_MENTION.finditer(line)}):
                    if not os.path.isfile(os.path.join(docs, name)):
                        faults.append(f"{os.path.relpath(path, source_dir)}:{number}: names docs/{name}: no such file")


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source_dir = os.path.abspath(argv[1])
    readme = os.path.join(source_dir, "README.md")
    docs = os.path.join(source_dir, "docs")
    faults = []
    if not os.path.isfile(readme):
        faults.append("README.md: missing")
        pages = []
    else:
        pages = sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith(".md")) if os.path.isdir(docs) else []
        from_readme = set()
        check_file(source_dir, readme, faults, from_readme)
        for page in pages:
            check_file(source_dir, page, faults, set())
        for page in pages:
            if page not in from_readme:
                faults.append(f"{os.path.relpath(page, source_dir)}: not linked from README.md")
    check_tree_mentions(source_dir, faults)
    for fault in faults:
        print(fault)
    print("doc links: FAILED" if faults else f"doc links: ok ({len(pages)} docs)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
