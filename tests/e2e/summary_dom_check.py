#!/usr/bin/env python3
"""Checks the fleet's page as a browser rendered it (chromium --dump-dom).

Usage: summary_dom_check.py DOM.html [--section ID]... [--changed NAME]... COMPUTER...
Every COMPUTER has its row in the workstations' table (the name as its row
header shows it); every --section ID is there; every --changed NAME is among
the names of the "what changed" section. The document holds no element or
attribute that a report's text could have brought in: no script, img,
iframe, object, embed or form element, no event attribute, no link but to a
row of the page itself, and the title is the page's own.
"""
import sys
from html.parser import HTMLParser

FORBIDDEN = {"script", "img", "iframe", "object", "embed", "form", "link", "base", "b", "i", "foreignobject"}


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.rows = []
        self.row_header = None  # the text of the row header's first <bdi>
        self.in_row_header = False
        self.bdi_depth = 0
        self.in_ws = False
        self.title = ""
        self.sections = set()
        self.section = None
        self.changed = []
        self.link = None
        self.row_ids = set()
        self.links = []
        self.problems = []

    def handle_starttag(self, tag, attrs):
        if tag in FORBIDDEN:
            self.problems.append(f"element <{tag}> {attrs}")
        for name, value in attrs:
            if name.startswith("on") or name in ("src", "srcdoc", "action", "xlink:href"):
                self.problems.append(f"attribute {name}={value!r} on <{tag}>")
            if name == "href":
                if tag != "a" or not (value or "").startswith("#w-"):
                    self.problems.append(f"link {value!r} on <{tag}>")
                self.links.append(value[1:])
            if name == "id" and tag == "tr":
                self.row_ids.add(value)
            if name == "id" and tag == "section":
                self.sections.add(value)
                self.section = value
        if tag == "table" and ("class", "ws") in attrs:
            self.in_ws = True
        if self.in_ws and tag == "th" and ("scope", "row") in attrs:
            self.in_row_header = True
            self.row_header = None
        if tag == "bdi" and self.in_row_header and self.row_header is None:
            self.row_header = ""
            self.bdi_depth = 1
        if tag == "a" and self.section == "zmiany":
            self.link = ""
        self.stack.append(tag)

    def handle_endtag(self, tag):
        if tag == "bdi" and self.bdi_depth:
            self.bdi_depth = 0
        if tag == "th" and self.in_row_header:
            self.rows.append(self.row_header or "")
            self.in_row_header = False
        if tag == "a" and self.link is not None:
            self.changed.append(self.link)
            self.link = None
        if tag == "table":
            self.in_ws = False
        if tag == "section":
            self.section = None
        if self.stack and self.stack[-1] == tag:
            self.stack.pop()

    def handle_data(self, data):
        if self.bdi_depth:
            self.row_header += data
        if self.link is not None:
            self.link += data
        if self.stack and self.stack[-1] == "title" and "svg" not in self.stack:
            self.title += data


def main():
    args = sys.argv[2:]
    sections, changed, expected = [], [], []
    while args:
        if args[0] in ("--section", "--changed"):
            (sections if args[0] == "--section" else changed).append(args[1])
            args = args[2:]
        else:
            expected.append(args[0])
            args = args[1:]
    with open(sys.argv[1], encoding="utf-8") as f:
        page = Page()
        page.feed(f.read())
    ok = True
    for problem in page.problems:
        print("from a report:", problem)
        ok = False
    if sorted(page.rows) != sorted(expected):
        print("rows:", page.rows, "expected:", expected)
        ok = False
    for section in sections:
        if section not in page.sections:
            print("no section", section, "among", sorted(page.sections))
            ok = False
    for name in changed:
        if name not in page.changed:
            print("not among the changes:", name, page.changed)
            ok = False
    for target in page.links:
        if target not in page.row_ids:
            print("a link to no row:", target)
            ok = False
    if not page.title.startswith("Stanowiska: "):
        print("title changed:", page.title)
        ok = False
    print(f"dom: {len(page.rows)} rows, {len(page.links)} links to rows, sections {sorted(page.sections)}, "
          f"changes {page.changed}, title {page.title!r}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
