#!/usr/bin/env python3
"""The tool API of the tool-window base is one declared set.

The base's header declares it between the "==== The tool API" and "==== End
of the tool API" lines; docs/WRITING_A_TOOL.md lists it in the table of its
section "The tool API". This check fails when a member is in one and not the
other, and when a tool's window code, or a helper through a pointer or
reference to a window, calls or overrides a member of the base outside the
set. The constructors and the destructor are every subclass's and are not
counted.

Usage: check_tool_api.py ROOT [--header H] [--guide G] [--tools DIR ...]
"""
import argparse
import os
import re
import sys

BASE = "ZEVODataViewWinController"
OPEN_MARK = "// ==== The tool API"
CLOSE_MARK = "// ==== End of the tool API"
GUIDE_SECTION = "## The tool API"
# Words that stand before a call but are no declared type.
CALL_KEYWORDS = {"return", "else", "case", "delete", "new", "throw", "co_return", "co_await", "not", "and", "or"}


def strip_comments_and_strings(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"'(?:\\.|[^'\\\n])*'", "''", text)


def declaration_texts(body):
    """The declarations of a class body, each without its inline body."""
    texts = []
    depth = 0
    current = ""
    for char in body:
        if depth == 0:
            current += char
        if char == "{":
            depth += 1
        elif char == "}":
            depth -= 1
            if depth == 0:
                texts.append(current)
                current = ""
        elif char == ";" and depth == 0:
            texts.append(current)
            current = ""
    return texts


def declarations(body):
    """The members declared in a class body: each declaration's name."""
    return [name for text in declaration_texts(body) for name in declared_name(text)]


def declared_name(declaration):
    text = re.sub(r"\b(public|protected|private)\s*:", " ", declaration).strip()
    text = re.sub(r"^template\s*<[^{;]*?>\s*(?=[A-Za-z])", "", text)
    constant = re.match(r"static\s+constexpr\b[^=(]*?\b(\w+)\s*=", text)
    if constant:
        return [constant.group(1)]
    paren = text.find("(")
    if paren < 0:
        return []
    match = re.search(r"(~?\w+)\s*(<[^()]*>)?\s*$", text[:paren])
    if not match or match.group(1) in ("Q_OBJECT",):
        return []
    return [match.group(1)]


def class_body(text, name):
    start = re.search(r"\bclass\s+" + name + r"\b[^;{]*\{", text)
    if not start:
        sys.exit(f"no class {name} in the header")
    depth = 1
    i = start.end()
    while depth:
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    return text[start.end():i - 1]


def header_sets(path):
    raw = open(path, encoding="utf-8").read()
    body = class_body(strip_comments_and_strings(raw), BASE)
    raw_body = class_body(raw, BASE)
    if OPEN_MARK not in raw_body or CLOSE_MARK not in raw_body:
        sys.exit(f"{path}: the tool API's opening and closing lines are missing")
    inside = raw_body[raw_body.index(OPEN_MARK):raw_body.index(CLOSE_MARK)]
    api = set(declarations(strip_comments_and_strings(inside)))
    members = set(declarations(body)) - {BASE, "~" + BASE}
    return api, members


def guide_set(path):
    text = open(path, encoding="utf-8").read()
    if GUIDE_SECTION not in text:
        sys.exit(f'{path}: no section "{GUIDE_SECTION}"')
    section = text[text.index(GUIDE_SECTION) + len(GUIDE_SECTION):]
    section = section[:section.find("\n## ")] if "\n## " in section else section
    names = set()
    for line in section.splitlines():
        if not line.startswith("|"):
            continue
        for code in re.findall(r"`([^`]+)`", line):
            # A member is named first in its span, never after a qualifier
            # or another object's arrow ("infoPanel()->setRows(rows)").
            match = re.match(r"(\w+)\s*(<[^()]*>)?\s*\(", code)
            if match:
                names.add(match.group(1))
            elif re.fullmatch(r"k[A-Z]\w*", code):
                names.add(code)
    return names


def window_classes(files):
    """Classes of the tools that derive, at any depth, from the base."""
    bases = {}
    for text in files.values():
        for match in re.finditer(r"\bclass\s+(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{", text):
            bases[match.group(1)] = set(re.findall(r"\b(\w+)\b", match.group(2)))
    windows = set()
    changed = True
    while changed:
        changed = False
        for name, parents in bases.items():
            if name not in windows and (BASE in parents or parents & windows):
                windows.add(name)
                changed = True
    return windows


def tool_files(directories):
    files = {}
    for directory in directories:
        for folder, _, names in os.walk(directory):
            for name in sorted(names):
                # A tool folder's tests drive its window as the application does.
                if name.endswith((".cpp", ".h")) and not name.startswith("test_"):
                    path = os.path.join(folder, name)
                    files[path] = strip_comments_and_strings(open(path, encoding="utf-8").read())
    return files


def matching_brace(text, opening):
    """The index just past the brace that closes the one at opening."""
    depth = 0
    for i in range(opening, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def window_code(text, windows):
    """The spans of text written as window code: the bodies of the window
    classes and the definitions of their members."""
    spans = []
    for window in windows:
        for match in re.finditer(r"\bclass\s+" + window + r"\b[^;{]*\{", text):
            spans.append((match.end() - 1, matching_brace(text, match.end() - 1)))
        for match in re.finditer(r"\b" + window + r"::~?\w+\s*\(", text):
            opening = re.compile(r"[{;]").search(text, match.end())
            if opening and text[opening.start()] == "{":
                spans.append((match.start(), matching_brace(text, opening.start())))
    return spans


def stray_uses(files, api, members):
    """(file, line, member) for each use of a base member outside the API."""
    outside = members - api
    windows = window_classes(files)
    # A window's own helper that has a base member's name hides it; one
    # declared to override it does not.
    own = set()
    for text in files.values():
        for window in windows:
            for match in re.finditer(r"\bclass\s+" + window + r"\b[^;{]*\{", text):
                body = text[match.end():matching_brace(text, match.end() - 1) - 1]
                for declaration in declaration_texts(body):
                    if not re.search(r"\b(override|final)\b", declaration):
                        own.update(declared_name(declaration))
    found = []
    qualified = re.compile(r"\b" + BASE + r"::(~?\w+)")
    bare = re.compile(r"(?<![\w.>:~])(\w+)\s*(?:<[^;(){}]*>)?\s*\(")
    for path, text in files.items():
        def report(position, name):
            found.append((path, text.count("\n", 0, position) + 1, name))

        for match in qualified.finditer(text):
            if match.group(1) in outside:
                report(match.start(1), match.group(1))
        for start, end in window_code(text, windows):
            for match in bare.finditer(text, start, end):
                name = match.group(1)
                if name not in outside or name in own:
                    continue
                before = re.search(r"([\w*&>]+)\s*$", text[:match.start()])
                declared = before and before.group(1) not in CALL_KEYWORDS
                if declared and not re.match(r"[^;{]*\)\s*(const\s*)?(noexcept\s*)?(override|final)\b",
                                             text[match.end():]):
                    continue
                report(match.start(1), name)
    # Helpers of a tool reach its window through a pointer or reference.
    types = "|".join(sorted(windows | {BASE}))
    handles = set()
    for text in files.values():
        handles.update(re.findall(r"\b(?:" + types + r")\s*(?:const\s*)?[&*]\s*(\w+)", text))
        handles.update(re.findall(r"\bauto\s*[&*]?\s*(\w+)\s*=\s*(?:dynamic|static)_cast<\s*(?:const\s+)?(?:"
                                  + types + r")\s*[&*]", text))
    if handles:
        through = re.compile(r"\b(?:" + "|".join(sorted(handles)) + r")\s*(?:\.|->)\s*(~?\w+)\s*(?:<[^;(){}]*>)?\s*\(")
        for path, text in files.items():
            for match in through.finditer(text):
                if match.group(1) in outside:
                    found.append((path, text.count("\n", 0, match.start(1)) + 1, match.group(1)))
    return sorted(set(found))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--header")
    parser.add_argument("--guide")
    parser.add_argument("--tools", nargs="*")
    args = parser.parse_args()
    header = args.header or os.path.join(args.root, "dataview", "window", "base", BASE + ".h")
    guide = args.guide or os.path.join(args.root, "docs", "WRITING_A_TOOL.md")
    tools = args.tools if args.tools is not None else [
        os.path.join(args.root, "plugins"), os.path.join(args.root, "tests", "tools")]

    api, members = header_sets(header)
    documented = guide_set(guide)
    failures = []
    for name in sorted(api - documented):
        failures.append(f"{name}: in the header's tool API, not in the guide's table")
    for name in sorted(documented - api):
        failures.append(f"{name}: in the guide's table, not in the header's tool API")
    for path, line, name in stray_uses(tool_files(tools), api, members):
        failures.append(f"{os.path.relpath(path, args.root)}:{line}: {name} is no member of the tool API")
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(f"The tool API: {len(api)} members, the same in the header and the guide; tools use no other.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
