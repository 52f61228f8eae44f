#!/usr/bin/env python3
"""Checks the lists for people that matlist wrote in a folder against its quant.in and
mark.in: the CSV list read with csv.DictReader, field by field, its pieces against the
mark entries, the totals against the sums of the lines, the inches against the
feet-inches texts, and the HTML page read with a strict parser, cell by cell against
the CSV.

    people_check.py FOLDER MODE [CSV] [HTML] [TOTALS]

CSV, HTML and TOTALS are file names in FOLDER (default list.csv, list.html and none;
"-" for none). The totals, the CSV's and the page's, are checked against the sums of
the CSV's lines.
Prints "ok" and exits 0, or prints each fault and exits 1. The texts of the job are
expected to hold no line feed (a block of quant.in is then seven lines).
"""

import csv
import html.parser
import io
import re
import sys
from fractions import Fraction

faults = []


def fault(text):
    faults.append(text)


def dos_lines(path):
    data = open(path, "rb").read()
    if data and not data.endswith(b"\r\n"):
        fault(f"{path}: does not end with CR LF")
    text = data.decode("cp437")
    lines = text.split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


# ---- Lengths ----

LENGTH = re.compile(r"^(?:(-?\d+)'-(-?\d+)|(-?\d+))?(?: (-?\d+)/(\d+))?''$")


def text_inches(text):
    """The value of a feet-inches text of length_text, or None when it is none."""
    if text == "0":
        return Fraction(0)
    m = LENGTH.match(text)
    if not m or text == "''":
        return None
    feet, inch, only_inch, num, den = m.groups()
    value = Fraction(0)
    if feet is not None:
        value += 12 * int(feet) + int(inch)
    elif only_inch is not None:
        value += int(only_inch)
    elif num is None:
        return None
    if num is not None:
        if int(den) not in (2, 4, 8, 16) or int(num) % 2 == 0:
            fault(f"fraction not in lowest terms: {text!r}")
        value += Fraction(int(num), int(den))
    return value


def plain_number(text):
    """The value of a plain decimal number (no exponent, no separators), or None."""
    if not re.fullmatch(r"-?\d+(\.\d+)?", text):
        return None
    return Fraction(text)


# ---- quant.in and mark.in ----

def quant_blocks(folder, mode):
    """The material blocks of quant.in with the section each stands under."""
    lines = dos_lines(f"{folder}/quant.in")
    if len(lines) % 7:
        fault(f"quant.in has {len(lines)} lines, not a multiple of 7")
    blank = "" if mode == "I" else "(-)"
    shop = ["", "", "", "SHOP MATERIAL", "", "", ""]
    field_1 = [blank] * 7
    field_2 = [blank, blank, blank, "FIELD MATERIAL", blank, blank, blank]
    blocks, section, k = [], "", 0
    while k + 7 <= len(lines):
        block = lines[k:k + 7]
        if k == 0 and block == shop:
            section = "SHOP"
            k += 7
        elif block == field_1 and lines[k + 7:k + 14] == field_2:
            section = "FIELD"
            k += 14
        else:
            blocks.append((section, block))
            k += 7
    return blocks


def mark_entries(folder):
    lines = dos_lines(f"{folder}/mark.in")
    if len(lines) % 3:
        fault(f"mark.in has {len(lines)} lines, not a multiple of 3")
    return [lines[k] for k in range(0, len(lines) - 2, 3)]


# ---- The CSV list and the totals ----

HEADER = ["section", "item", "quantity", "pieces", "size", "description", "length", "inches", "rating", "material"]
TOTALS_HEADER = ["total", "section", "size", "description", "material", "lines", "parts", "length", "inches"]
FORMULA_STARTS = ("=", "+", "-", "@", "\t", "\r")


def guarded(text):
    """A text cell as the CSV writes it: one that a spreadsheet would run as a formula
    gets a leading apostrophe."""
    return "'" + text if text.startswith(FORMULA_STARTS) else text


def unguarded(cell):
    return cell[1:] if cell.startswith("'") and cell[1:].startswith(FORMULA_STARTS) else cell


def read_csv(path, header):
    """The rows after the header, as csv.DictReader reads them from utf-8-sig."""
    raw = open(path, "rb").read()
    if not raw.startswith(b"\xef\xbb\xbf"):
        fault(f"{path}: no byte order mark")
    if b"\n" in raw.replace(b"\r\n", b""):
        fault(f"{path}: a line feed without its carriage return")
    reader = csv.DictReader(io.StringIO(raw.decode("utf-8-sig"), newline=""), strict=True)
    if reader.fieldnames != header:
        fault(f"{path}: header {reader.fieldnames}")
        return []
    rows = []
    for r in reader:
        if None in r or None in r.values():
            fault(f"{path}: row with another number of fields: {r}")
        rows.append([r.get(h) for h in header])
    return rows


def check_csv(folder, mode, name):
    """The material lines of the CSV, checked against quant.in and mark.in."""
    lines = read_csv(f"{folder}/{name}", HEADER)
    blocks = quant_blocks(folder, mode)
    if len(lines) != len(blocks):
        fault(f"CSV has {len(lines)} material lines, quant.in {len(blocks)}")
    for n, (row, (section, b)) in enumerate(zip(lines, blocks)):
        quantity, item, size, description, line5, rating, material = b
        length = "" if line5 == "(-)" else line5
        expect = [section, item, quantity, row[3]] + [guarded(t) for t in (size, description, length)] + \
                 [row[7], guarded(rating), guarded(material)]
        if row != expect:
            fault(f"CSV line {n + 1}: {row} but quant.in gives {expect}")
        value = text_inches(length)
        if value is None:
            if row[7] != "":
                fault(f"CSV line {n + 1}: inches {row[7]!r} for the length {length!r}")
        elif plain_number(row[7]) != value:
            fault(f"CSV line {n + 1}: inches {row[7]!r} but the length {length!r} is {float(value)}")

    # Every mark stands for one material line; mark.in has one entry per part, and
    # pieces counts the line's.
    marks = mark_entries(folder)
    parts_of = {}
    for m in marks:
        parts_of[m] = parts_of.get(m, 0) + 1
    if len(set(r[1] for r in lines)) != len(lines):
        fault("CSV: an item mark stands on two lines")
    for n, r in enumerate(lines):
        if r[3] != str(parts_of.get(r[1], 0)):
            fault(f"CSV line {n + 1}: pieces {r[3]} but {parts_of.get(r[1], 0)} mark entries")
        if mode == "I" and r[3] != r[2]:
            fault(f"CSV line {n + 1}: mode I, quantity {r[2]} but pieces {r[3]}")
    if sum(int(r[3]) for r in lines if r[3].isdigit()) != len(marks):
        fault("CSV: the lines do not hold every mark entry")
    return lines


def expected_totals(lines):
    """The totals rows that the material lines give, in their order."""
    sections, lengths = {}, {}
    for r in lines:
        s = sections.setdefault(r[0], [0, 0])
        s[0] += 1
        s[1] += int(r[3])
        if re.fullmatch(r"[A-Z\[\\\]^_`a-z{|}~]+", r[1]):
            key = (r[4], r[5], r[9])
            g = lengths.setdefault(key, [0, 0, Fraction(0)])
            g[0] += 1
            g[1] += int(r[3])
            # A line's length is that of one piece: in mode I quantity times, in
            # mode T the line sums its pieces at quantity 1.
            g[2] += (plain_number(r[7]) or 0) * int(r[2])
    return sections, lengths


def check_totals(folder, name, lines):
    rows = read_csv(f"{folder}/{name}", TOTALS_HEADER)
    sections, lengths = expected_totals(lines)
    seen_sections, seen_lengths = [], []
    for r in rows:
        if r[0] == "section":
            seen_sections.append(r[1])
            s = sections.get(r[1])
            if s is None or r[5:7] != [str(s[0]), str(s[1])] or r[2:5] != ["", "", ""] or r[7:] != ["", ""]:
                fault(f"totals: section {r} but the lines give {s}")
        elif r[0] == "length":
            key = (r[2], r[3], r[4])
            seen_lengths.append(key)
            g = lengths.get(key)
            if g is None or r[5:7] != [str(g[0]), str(g[1])]:
                fault(f"totals: length {r} but the lines give {g}")
            elif plain_number(r[8]) != g[2]:
                fault(f"totals: length {r}: inches are not the sum {g[2]}")
            elif text_inches(unguarded(r[7])) != g[2] or guarded(unguarded(r[7])) != r[7]:
                fault(f"totals: length {r}: the length text is not {g[2]} inches")
        else:
            fault(f"totals: unknown row {r}")
    if seen_sections != list(sections):
        fault(f"totals for the sections {seen_sections}, lines in {list(sections)}")
    if sorted(seen_lengths) != sorted(lengths):
        fault(f"totals for {len(seen_lengths)} length items, the lines hold {len(lengths)}")
    return rows


# ---- The HTML page ----

VOID = {"meta", "br", "col"}
KNOWN = VOID | {"html", "head", "title", "style", "body", "h1", "p", "table", "thead", "tbody", "tr", "th", "td"}
# The end tags that HTML lets a page leave out, and what ends such an element.
IMPLIED = {"td": {"td", "th", "tr"}, "th": {"td", "th", "tr"}, "tr": {"tr"}}


class Page(html.parser.HTMLParser):
    """A strict reading: known elements only, every element closed where it must be,
    cell texts gathered per table."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.tables, self.doctype, self.title, self.text = [], [], None, "", []
        self.charset = None

    def handle_decl(self, decl):
        self.doctype = decl

    def close_implied(self, tag):
        while self.stack and self.stack[-1] in IMPLIED and tag in IMPLIED[self.stack[-1]]:
            self.end_cell(self.stack.pop())

    def end_cell(self, tag):
        if tag in ("td", "th") and self.tables:
            self.tables[-1]["rows"][-1].append("".join(self.text).strip())
            self.text = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag not in KNOWN:
            fault(f"HTML: element {tag} at {self.getpos()}")
        for k, v in attrs:
            if k in ("src", "href", "srcset", "action") or k.startswith("on"):
                fault(f"HTML: attribute {k}={v!r}")
        if tag == "meta" and "charset" in a:
            self.charset = a["charset"]
        if tag in ("td", "th", "tr"):
            self.close_implied(tag)
        if tag in ("tbody", "thead") or tag == "table":
            while self.stack and self.stack[-1] in IMPLIED:
                self.end_cell(self.stack.pop())
        if tag == "table":
            self.tables.append({"class": a.get("class"), "rows": []})
        if tag == "tr":
            if not self.stack or self.stack[-1] not in ("thead", "tbody"):
                fault(f"HTML: tr outside thead/tbody at {self.getpos()}")
            self.tables[-1]["rows"].append([])
        if tag in ("td", "th"):
            self.text = []
            if not self.stack or self.stack[-1] != "tr":
                fault(f"HTML: cell outside a row at {self.getpos()}")
        if tag == "br":
            self.text.append("\n")
        if tag not in VOID:
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if tag in ("thead", "tbody", "table"):
            while self.stack and self.stack[-1] in IMPLIED:
                self.end_cell(self.stack.pop())
        if tag in ("td", "th", "tr"):
            while self.stack and self.stack[-1] in IMPLIED and self.stack[-1] != tag:
                self.end_cell(self.stack.pop())
        if not self.stack or self.stack[-1] != tag:
            fault(f"HTML: </{tag}> at {self.getpos()} closes {self.stack[-1:]}")
            return
        self.end_cell(self.stack.pop())

    def handle_data(self, data):
        if self.stack and self.stack[-1] == "title":
            self.title += data
        if self.stack and self.stack[-1] == "style":
            for bad in ("@import", "url(", "http:", "https:"):
                if bad in data:
                    fault(f"HTML: the style fetches: {bad}")
        self.text.append(data)


def check_html(folder, name, lines):
    raw = open(f"{folder}/{name}", "rb").read()
    text = raw.decode("utf-8")
    page = Page()
    page.feed(text)
    page.close()
    if page.stack:
        fault(f"HTML: left open: {page.stack}")
    if (page.doctype or "").lower() != "doctype html":
        fault(f"HTML: doctype {page.doctype!r}")
    if (page.charset or "").lower() != "utf-8":
        fault(f"HTML: charset {page.charset!r}")
    if not re.search(r" · material list, \d{4}-\d\d-\d\d \d\d:\d\d$", page.title):
        fault(f"HTML: title {page.title!r}")
    if lines is None:
        return
    names = {"SHOP": "SHOP MATERIAL", "FIELD": "FIELD MATERIAL", "": "MATERIAL"}
    want, cells = [], []
    for r in lines:
        if not want or want[-1] != names[r[0]]:
            want.append(names[r[0]])
        # The page's cells are read with their white space around them dropped.
        cells.append(r[1:3] + [unguarded(c).strip() for c in r[4:7]] + [r[7]] + [unguarded(c).strip() for c in r[8:]])
    lists = [t for t in page.tables if t["class"] == "list"]
    got_heads = [t["rows"][0][0] for t in lists]
    if got_heads != want:
        fault(f"HTML: tables {got_heads}, CSV sections {want}")
    got = [row for t in lists for row in t["rows"][2:]]
    for t in lists:
        if t["rows"][1] != ["Item", "Qty", "Size", "Description", "Length", "Inches", "Rating", "Material"]:
            fault(f"HTML: column names {t['rows'][1]}")
    if got != cells:
        bad = next((k for k, (a, b) in enumerate(zip(got, cells)) if a != b), min(len(got), len(cells)))
        fault(f"HTML: {len(got)} rows, CSV {len(cells)}; first difference at line {bad + 1}: "
              f"{got[bad] if bad < len(got) else None} vs {cells[bad] if bad < len(cells) else None}")
    sections, lengths = expected_totals(lines)
    got_sections = [t for t in page.tables if t["class"] == "sections"]
    got_lengths = [t for t in page.tables if t["class"] == "lengths"]
    want_sections = [[{"": "(all)"}.get(k, k), str(v[0]), str(v[1])] for k, v in sections.items()]
    if (got_sections[0]["rows"][2:] if got_sections else []) != want_sections:
        fault(f"HTML: section totals {got_sections[0]['rows'][2:] if got_sections else None} vs {want_sections}")
    page_lengths = got_lengths[0]["rows"][2:] if got_lengths else []
    if sorted((r[0], r[1], r[2]) for r in page_lengths) != sorted((unguarded(k[0]), unguarded(k[1]), unguarded(k[2]))
                                                                  for k in lengths):
        fault("HTML: length totals for other items than the lines give")
    for r in page_lengths:
        key = next((k for k in lengths if tuple(unguarded(c) for c in k) == (r[0], r[1], r[2])), None)
        g = lengths.get(key)
        if g is None or r[3:5] != [str(g[0]), str(g[1])] or plain_number(r[6]) != g[2] or text_inches(r[5]) != g[2]:
            fault(f"HTML: length total {r} but the lines give {g}")


def main():
    folder, mode = sys.argv[1], sys.argv[2]
    csv_name = sys.argv[3] if len(sys.argv) > 3 else "list.csv"
    html_name = sys.argv[4] if len(sys.argv) > 4 else "list.html"
    totals_name = sys.argv[5] if len(sys.argv) > 5 else "-"
    lines = check_csv(folder, mode, csv_name) if csv_name != "-" else None
    if totals_name != "-" and lines is not None:
        check_totals(folder, totals_name, lines)
    if html_name != "-":
        check_html(folder, html_name, lines)
    for f in faults[:20]:
        print(f)
    if len(faults) > 20:
        print(f"... and {len(faults) - 20} more")
    if not faults:
        print("ok")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
