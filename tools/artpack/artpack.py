"""Draws the sample pack in art/ and the title screen viewer/title.ans.

    python3 tools/artpack/artpack.py

Every piece is drawn on a canvas and encoded in the ANSI dialect that the
viewer renders; the files are committed, so this only needs running after
a change to a drawing."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import title  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main():
    title.write(os.path.join(ROOT, "viewer", "title.ans"))
    import pieces
    pieces.write_all(os.path.join(ROOT, "art"))


if __name__ == "__main__":
    main()
