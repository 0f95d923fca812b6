"""The command line of the shipped-resources tools, as every tool answers it: --help prints the usage
(the tool's doc string) and ends with 0; another number of arguments prints one line and ends with 2."""
import os
import sys


def run(main, doc, names):
    """Runs main with the arguments NAMES (their names, as the usage writes them) and exits with its result."""
    tool = os.path.basename(sys.argv[0])
    if len(sys.argv) == 2 and sys.argv[1] in ("--help", "-h"):
        print(doc.strip())
        sys.exit(0)
    if len(sys.argv) != len(names) + 1:
        print(f"{tool}: takes {' '.join(names)} ({tool} --help shows the usage)", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
