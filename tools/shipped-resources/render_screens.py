#!/usr/bin/python3
"""Renders every page of the wizard and every pop-up, in every language of a resource tree, with
sui-window in the display's fixed font, and fails on any markup or image error.

Usage: render_screens.py SUI_WINDOW TREE OUT

sui-window shows a wizard's first page and loads no theme, so each picture is made from a copy of
the screen: the theme's resources are put into its root, and for the wizard the page to show is
moved to the front. The pictures are OUT/<lcid>/NN-PageName.png and OUT/<lcid>/popup-Name.png.
Exit 0 when every screen rendered, 1 when one failed, 2 for a command line it cannot take or a TREE
that cannot be read (one line names the file and says why).
"""
import os
import re
import shutil
import subprocess
import xml.etree.ElementTree as ET

import tool_command_line

RESOURCES_NS = "urn:schemas:sable-net:sui:resources"
POPUPS = ["SetupCancelPrompt.sui", "SetupBackPrompt.sui", "ViewEula.sui", "CustomerSupport.sui", "ErrorDetails.sui"]
EXPRESSIONS_NS = "urn:schemas:sable-net:sui:expressions"
# Values the program sets before a screen shows them, so that its picture shows values too.
SAMPLE_PROPERTIES = {
    "Setup.sui": {"SuccessRouterSettingsTitle": "(settings title)", "SuccessSsidTitle": "(network name)",
                  "SuccessSsid": "Corvane-42", "SuccessWirelessPasswordTitle": "(network key)",
                  "SuccessWirelessPassword": "sunny-meadow-42", "SuccessWirelessPasswordNone": "(none)",
                  "SuccessRouterPasswordTitle": "(router password)", "SuccessRouterPassword": "Kite-Runner-7"},
    "ErrorDetails.sui": {"ErrorCode": "0x82BF0118", "ErrorDescription": "(the description of the error)",
                         "FirmwareVersion": "1.2.3", "ModelDescription": "CVR1900", "SerialNumber": "CV0123456789",
                         "ComputerIpAddress": "192.168.1.20", "LanIpAddress": "192.168.1.1",
                         "WanIpAddress": "", "WanType": "dhcp"},
}


def theme_resources(tree):
    theme = tool_command_line.read_xml(os.path.join(tree, "Setup.app", "Contents", "Resources", "Setup.src")).getroot()
    return list(theme)


def with_theme(root, resources):
    for index, resource in enumerate(resources):
        root.insert(index, resource)
    return root


# The button texts the program sets from the language's string table before the wizard loads.
BUTTON_TEXTS = {"NextButtonText": "IDS_NEXT", "CancelButtonText": "IDS_CANCEL"}


def button_texts(language):
    table = tool_command_line.read_xml(os.path.join(language, "Strings.sus")).getroot()
    texts = {entry.get("RcFileId"): entry.get("BaseText") for entry in table.iter() if entry.get("RcFileId")}
    return {name: texts.get(key, "") for name, key in BUTTON_TEXTS.items()}


def with_samples(root, screen, extra=None):
    samples = dict(SAMPLE_PROPERTIES.get(screen, {}), **(extra or {}))
    for index, (name, value) in enumerate(samples.items()):
        root.insert(index, ET.Element(f"{{{EXPRESSIONS_NS}}}Property", {"Name": name, "StringValue": value}))
    return root


def local_name(element):
    return element.tag.rsplit("}", 1)[-1]


def render(tool, markup, folder, png, frame=None):
    command = [tool, markup, "--resources", folder, "--fixed-font", "--png", png]
    if frame:
        command += ["--frame", frame]
    done = subprocess.run(command, capture_output=True, text=True, timeout=300)
    # A headless run ends as cancelled (2) once the window was painted; anything it reports is a fault.
    problems = []
    if done.returncode != 2:
        problems.append(f"sui-window ended with {done.returncode}")
    if done.stderr.strip():
        problems.append(done.stderr.strip())
    if not os.path.exists(png):
        problems.append("no picture was written")
    return problems


def main(tool, tree, out):
    ET.register_namespace("r", RESOURCES_NS)
    ET.register_namespace("e", "urn:schemas:sable-net:sui:expressions")
    tool_command_line.check_folder(tree)
    resources_folder = os.path.join(tree, "Setup.app", "Contents", "Resources")
    languages = sorted(os.listdir(os.path.join(resources_folder, "lcid")))
    failures = []
    count = 0
    for lcid in languages:
        language = os.path.join(resources_folder, "lcid", lcid)
        # What the screens name, in one folder: the language's files and the pictures.
        work = os.path.join(out, lcid, "screens")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        for folder in (language, os.path.join(resources_folder, "images")):
            for name in os.listdir(folder):
                shutil.copy(os.path.join(folder, name), work)
        wizard = tool_command_line.read_xml(os.path.join(language, "Setup.sui")).getroot()
        pages = [child for child in wizard if local_name(child) != "Property" and child.get("Id", "").endswith("Page")]
        if len(pages) == 0:
            failures.append(f"{lcid}/Setup.sui: no pages")
        for number, page in enumerate(pages):
            copy = tool_command_line.read_xml(os.path.join(language, "Setup.sui")).getroot()
            moved = [child for child in copy if child.get("Id") == page.get("Id")][0]
            copy.remove(moved)
            first = [i for i, child in enumerate(copy) if child.get("Id", "").endswith("Page")][0]
            copy.insert(first, moved)
            with_theme(copy, theme_resources(tree))
            with_samples(copy, "Setup.sui", button_texts(language))
            markup = os.path.join(work, f"page-{number:02d}.sui")
            ET.ElementTree(copy).write(markup, encoding="utf-8", xml_declaration=False)
            png = os.path.join(out, lcid, f"{number:02d}-{page.get('Id')}.png")
            for problem in render(tool, markup, work, png, frame=os.path.join(work, "SableDialogFrame.sui")):
                failures.append(f"{lcid} page {number} {page.get('Id')}: {problem}")
            count += 1
        for popup in POPUPS:
            root = with_theme(tool_command_line.read_xml(os.path.join(language, popup)).getroot(), theme_resources(tree))
            with_samples(root, popup)
            markup = os.path.join(work, "themed-" + popup)
            ET.ElementTree(root).write(markup, encoding="utf-8", xml_declaration=False)
            png = os.path.join(out, lcid, "popup-" + re.sub(r"\.sui$", ".png", popup))
            for problem in render(tool, markup, work, png):
                failures.append(f"{lcid} pop-up {popup}: {problem}")
            count += 1
    for failure in failures:
        print(failure)
    print(f"{count} screens rendered into {out}, {len(failures)} failed")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    tool_command_line.run(main, __doc__, ["SUI_WINDOW", "TREE", "OUT"])
