#!/usr/bin/env python3
"""Lists functions longer than a limit (80 lines by default) in C++ sources.

A function runs from the first line of its definition (the line after the previous
statement, declaration or brace) to its closing brace. Comments, string and character
literals (raw strings too) and preprocessor lines are blanked first, so braces in them do
not count. A brace opens a function body when it stands outside any function and the
declaration before it has a parameter list and is no class, struct, union, enum, namespace
or initializer. Lambdas and local classes inside a function count as part of it.

Usage: longfunctions.py [--limit N] FILE_OR_FOLDER...   (exit status 1 when any is found)
"""
import os
import re
import sys

SOURCE = re.compile(r"\.(cpp|cc|cxx|h|hpp)$")
BLOCK_WORDS = re.compile(r"\b(class|struct|union|enum|namespace)\b|\bextern\s*\"|=\s*$")


def digit_separator(text, i):
    """Whether the quote at i stands inside a number (1'000, 0xFF'FF)."""
    j = i
    while j > 0 and (text[j - 1].isascii() and (text[j - 1].isalnum() or text[j - 1] in "'.")):
        j -= 1
    return j < i and text[j].isdigit() and i + 1 < len(text) and text[i + 1].isascii() and text[i + 1].isalnum()


def blank(text):
    """Comments, literals and preprocessor lines as spaces, line breaks kept."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A directive, with its continuation lines.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        m = re.match(r'(?:u8|u|U|L)?R"([^()\\ ]{0,16})\(', text[i:i + 40])
        if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = ")" + m.group(1) + '"'
            end = text.find(close, i + m.end())
            end = n if end < 0 else end + len(close)
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        if c in "\"'":
            # A digit separator (1'000) is no literal.
            if c == "'" and digit_separator(text, i):
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            end = min(j + 1, n)
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        if c == "\n":
            line_start = True
        out.append(c)
        i += 1
    return "".join(out)


def without_templates(decl):
    """The declaration without its template<...> heads (their "class" is no class)."""
    out, i = [], 0
    while True:
        m = re.search(r"\btemplate\s*<", decl[i:])
        if not m:
            return "".join(out) + decl[i:]
        out.append(decl[i:i + m.start()])
        j, depth = i + m.end(), 1
        while j < len(decl) and depth:
            depth += {"<": 1, ">": -1}.get(decl[j], 0)
            j += 1
        i = j


SPECIFIERS = {"const", "override", "final", "noexcept", "mutable", "volatile", "try"}


def member_initializer(decl):
    """Whether the brace after decl initializes a member in a constructor's list: w_{v}."""
    m = re.search(r"\)\s*:(?!:)", decl)
    if not m:
        return False
    tail = re.search(r"([A-Za-z_][A-Za-z_0-9]*|>)\s*$", decl)
    return bool(tail) and tail.group(1) not in SPECIFIERS


def has_parameter_list(decl):
    depth = 0
    for ch in decl:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
            if depth == 0:
                return True
    return False


def long_functions(text, limit):
    """(first line, last line, name) of each function longer than limit lines."""
    code = blank(text)
    found = []
    stack = []  # one entry per open brace: True for a function body
    in_function = 0
    decl_start = 0  # offset where the current declaration began
    for i, ch in enumerate(code):
        if ch == "{":
            kind = "block"
            if not in_function:
                decl = without_templates(code[decl_start:i])
                if member_initializer(decl):
                    kind = "init"
                elif has_parameter_list(decl) and not BLOCK_WORDS.search(decl.strip()):
                    kind = "function"
            stack.append((kind, decl_start))
            if kind == "function":
                in_function += 1
            if kind != "init":
                decl_start = i + 1
        elif ch == "}":
            if not stack:
                continue
            kind, start = stack.pop()
            if kind == "init":
                continue  # the declaration goes on: the constructor's body comes yet
            if kind == "function":
                in_function -= 1
                # The definition's first line: the first one with code on it.
                first = start + len(code[start:]) - len(code[start:].lstrip())
                first_line = code.count("\n", 0, first) + 1
                last_line = code.count("\n", 0, i) + 1
                if last_line - first_line + 1 > limit:
                    head = code[first:code.index("(", first)].split()
                    found.append((first_line, last_line, head[-1] if head else "?"))
            decl_start = i + 1
        elif ch == ";" and not in_function:
            decl_start = i + 1
    return found


def main(argv):
    limit = 80
    args = argv[1:]
    if len(args) >= 2 and args[0] == "--limit":
        limit = int(args[1])
        args = args[2:]
    files = []
    for a in args:
        if os.path.isdir(a):
            for root, _, names in os.walk(a):
                files += [os.path.join(root, f) for f in sorted(names) if SOURCE.search(f)]
        else:
            files.append(a)
    bad = 0
    for path in sorted(files):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for first, last, name in long_functions(text, limit):
            print(f"{path}:{first}: {name} has {last - first + 1} lines (at most {limit})")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
