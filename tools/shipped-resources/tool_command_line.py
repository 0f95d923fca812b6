"""The command line of the shipped-resources tools, as every tool answers it: --help prints the usage
(the tool's doc string) and ends with 0; an option (they have none) or another number of arguments
prints one line and ends with 2, and so does a file or folder the command line names that cannot be
read (missing, a folder in the place of a file, a document that is not XML): the line names it and
says why."""
import os
import sys
import xml.etree.ElementTree as ET


class InputError(Exception):
    """A file the tool was given cannot be used; the message names it and says why."""


def read_xml(path):
    """The XML document at PATH; InputError when it is not XML (OSError when it cannot be read)."""
    try:
        return ET.parse(path)
    except ET.ParseError as error:
        raise InputError(f"{path}: not XML: {error}") from None


def check_folder(path):
    """InputError unless PATH is a folder, in the words the programs use."""
    if not os.path.exists(path):
        raise InputError(f"cannot read {path}: No such file or directory")
    if not os.path.isdir(path):
        raise InputError(f"cannot read {path}: a file, not a folder")


def reason(error):
    """The one line of an OSError: the file and why, in the words the programs use."""
    why = "a folder, not a file" if isinstance(error, IsADirectoryError) else (error.strerror or str(error))
    return f"cannot read {error.filename}: {why}" if error.filename else why


def run(main, doc, names):
    """Runs main with the arguments NAMES (their names, as the usage writes them) and exits with its result."""
    tool = os.path.basename(sys.argv[0])
    if len(sys.argv) == 2 and sys.argv[1] in ("--help", "-h"):
        print(doc.strip())
        sys.exit(0)
    for argument in sys.argv[1:]:
        if argument.startswith("-"):  # the tools have no option but --help
            print(f"{tool}: unknown option '{argument}' ({tool} --help shows the usage)", file=sys.stderr)
            sys.exit(2)
    if len(sys.argv) != len(names) + 1:
        print(f"{tool}: takes {' '.join(names)} ({tool} --help shows the usage)", file=sys.stderr)
        sys.exit(2)
    try:
        status = main(*sys.argv[1:])
    except InputError as error:
        print(f"{tool}: {error}", file=sys.stderr)
        sys.exit(2)
    except OSError as error:
        print(f"{tool}: {reason(error)}", file=sys.stderr)
        sys.exit(2)
    sys.exit(status)
