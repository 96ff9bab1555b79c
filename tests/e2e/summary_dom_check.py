#!/usr/bin/env python3
"""Checks the fleet's page as a browser rendered it (chromium --dump-dom).

Usage: summary_dom_check.py DOM.html COMPUTER...
Every COMPUTER has its row in the workstations' table; the document holds no
element or attribute that a report's text could have brought in: no script,
img, a, iframe, object, embed or form element, no event attribute, no link
outside the page, and the title is the page's own.
"""
import sys
from html.parser import HTMLParser

FORBIDDEN = {"script", "img", "a", "iframe", "object", "embed", "form", "link", "base", "b", "i"}


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.rows = []
        self.row_header = None
        self.in_ws = False
        self.title = ""
        self.problems = []

    def handle_starttag(self, tag, attrs):
        if tag in FORBIDDEN:
            self.problems.append(f"element <{tag}> {attrs}")
        for name, value in attrs:
            if name.startswith("on") or name in ("href", "src", "srcdoc", "action"):
                self.problems.append(f"attribute {name}={value!r} on <{tag}>")
        if tag == "table" and ("class", "ws") in attrs:
            self.in_ws = True
        if self.in_ws and tag == "th" and ("scope", "row") in attrs:
            self.row_header = ""
        self.stack.append(tag)

    def handle_endtag(self, tag):
        if tag == "th" and self.row_header is not None:
            self.rows.append(self.row_header)
            self.row_header = None
        if tag == "table":
            self.in_ws = False
        if self.stack and self.stack[-1] == tag:
            self.stack.pop()

    def handle_data(self, data):
        if self.row_header is not None:
            self.row_header += data
        if self.stack and self.stack[-1] == "title" and "svg" not in self.stack:
            self.title += data


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        page = Page()
        page.feed(f.read())
    expected = sys.argv[2:]
    ok = True
    for problem in page.problems:
        print("from a report:", problem)
        ok = False
    if sorted(page.rows) != sorted(expected):
        print("rows:", page.rows, "expected:", expected)
        ok = False
    if not page.title.startswith("Stanowiska: "):
        print("title changed:", page.title)
        ok = False
    print(f"dom: {len(page.rows)} rows, title {page.title!r}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
