#!/usr/bin/python3
"""Writes the help document on other makers' wireless programs, one small PDF per language.

make_pdf.py LCID OUTPUT [TEXTS]: a one-page PDF 1.4 (Helvetica, WinAnsi text) with its
cross-reference table, in the language of the LCID (1033 English, 1031 German). The texts are the
Windows program's below, or those of TEXTS, a JSON object of [title, [line, ...]] by LCID (the Mac
program's document speaks of its own system). Standard library only.
"""
import json
import sys

TEXTS = {
    1033: ("Switching off other wireless programs", [
        "Some computers come with a wireless program of their maker that keeps",
        "Windows from managing the wireless network. While it runs, the setup",
        "cannot find your router.",
        "",
        "1. Open the program from the notification area next to the clock.",
        "2. Choose the option that lets Windows manage the wireless network,",
        "   or close the program.",
        "3. Go back to the setup and click Next.",
    ]),
    1031: ("Andere WLAN-Programme ausschalten", [
        "Manche Computer haben ein WLAN-Programm ihres Herstellers, das Windows",
        "daran hindert, das Funknetz zu verwalten. Solange es l\u00e4uft, findet die",
        "Einrichtung Ihren Router nicht.",
        "",
        "1. \u00d6ffnen Sie das Programm im Infobereich neben der Uhr.",
        "2. W\u00e4hlen Sie die Option, mit der Windows das Funknetz verwaltet,",
        "   oder schlie\u00dfen Sie das Programm.",
        "3. Kehren Sie zur Einrichtung zur\u00fcck und klicken Sie auf Weiter.",
    ]),
}


def pdf_text(text):
    data = text.encode("cp1252")
    return data.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)")


def build(lcid, texts=TEXTS):
    title, lines = texts[lcid]
    content = b"BT /F1 16 Tf 72 770 Td (" + pdf_text(title) + b") Tj ET\n"
    y = 740
    for line in lines:
        content += b"BT /F1 11 Tf 72 %d Td (" % y + pdf_text(line) + b") Tj ET\n"
        y -= 16
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    ]
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


if __name__ == "__main__":
    texts = TEXTS
    if len(sys.argv) > 3:
        with open(sys.argv[3], encoding="utf-8") as source:
            texts = {int(lcid): text for lcid, text in json.load(source).items()}
    with open(sys.argv[2], "wb") as output:
        output.write(build(int(sys.argv[1]), texts))
