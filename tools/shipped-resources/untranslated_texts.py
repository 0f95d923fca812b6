#!/usr/bin/python3
"""Fails when a text of the English screens appears unchanged on another language's screens.

Usage: untranslated_texts.py TREE SAME

TREE is a resource tree as the build lays it out (Setup.app/Contents/Resources/lcid/<lcid>/*.sui);
SAME a file of the texts that stay the same in every language (the product's and the model's
names), one a line. A screen's texts are its translatable attributes and text content, the texts
its properties are declared with, and the quoted texts inside its bindings: a text bound or
declared as a property is shown as written and is never translated, so it must not be English on
another language's screen. Texts without a letter (" %") are no words. Each text found is printed
with its screen and language; exit 1 when there is one, 0 when there is none, 2 for a command line
it cannot take or a TREE or SAME that cannot be read (one line names the file and says why).
"""
import os
import re
import xml.etree.ElementTree as ET

import tool_command_line

TEXT_ATTRIBUTES = {"Text", "Title", "SableDialogTitle", "ViewName", "ViewShortName", "ViewMenu", "ToolTipText"}
EXPRESSIONS_NS = "urn:schemas:sable-net:sui:expressions"
QUOTED = re.compile(r"'((?:[^']|'')*)'")


def texts_of(path):
    """The texts a person sees on the screen at `path`, as written."""
    found = set()
    for element in tool_command_line.read_xml(path).getroot().iter():
        if element.tag == f"{{{EXPRESSIONS_NS}}}Property":
            if "StringValue" in element.attrib:
                found.add(element.attrib["StringValue"])
            continue
        for name, value in element.attrib.items():
            if value.startswith("~~"):
                value = value[1:]
            elif value.startswith("~"):
                found.update(quoted.replace("''", "'") for quoted in QUOTED.findall(value))
                continue
            if name in TEXT_ATTRIBUTES:
                found.add(value)
        for text in (element.text, element.tail):
            if text and text.strip():
                found.add(text.strip())
    return {text for text in found if any(c.isalpha() for c in text)}


def main(tree, same_file):
    try:
        with open(same_file, encoding="utf-8") as lines:
            same = {line.strip() for line in lines if line.strip() and not line.startswith("#")}
    except UnicodeDecodeError:
        raise tool_command_line.InputError(f"{same_file}: not UTF-8 text") from None
    tool_command_line.check_folder(tree)
    languages = os.path.join(tree, "Setup.app", "Contents", "Resources", "lcid")
    english_folder = os.path.join(languages, "1033")
    screens = sorted(name for name in os.listdir(english_folder)
                     if name.endswith(".sui") and not name.endswith(".rtf.sui"))
    english = set()
    for screen in screens:
        english |= texts_of(os.path.join(english_folder, screen))
    found = 0
    for lcid in sorted(os.listdir(languages)):
        if lcid == "1033":
            continue
        for screen in screens:
            path = os.path.join(languages, lcid, screen)
            if not os.path.exists(path):
                continue
            for text in sorted((texts_of(path) & english) - same):
                print(f"{lcid}/{screen}: English text on the screens of language {lcid}: {text!r}")
                found += 1
    print(f"English texts on other languages' screens: {found}")
    return 1 if found else 0


if __name__ == "__main__":
    tool_command_line.run(main, __doc__, ["TREE", "SAME"])
