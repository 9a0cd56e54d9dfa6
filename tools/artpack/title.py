"""The menu's title screen: logo and banner in rows 1-10, the headings of the
list in row 11, a divider in row 12, the sides of the list box in rows
13-21 and rows 22-25 blank. Written with a cursor position in front of
every row, so that the 80-column rows never wrap."""

from ansiart import (Canvas, Encoder, encode_row, big_logo, big_logo_width, ESC,
                     LIGHT, MEDIUM, DARK, BULLET)


def draw():
    c = Canvas(25, width=80)
    word = "MORVIK"
    x = (80 - big_logo_width(word) - 1) // 2
    big_logo(c, x, 0, word, [15, 15, 11, 11, 11, 11, 11, 3, 3, 3, 3, 9, 9, 1])
    # Shade pillars either side, bright towards the letters.
    for y in range(0, 7):
        for i, ch in enumerate([LIGHT, MEDIUM, DARK]):
            colour = [1, 9, 11][i] if y % 2 == 0 else [1, 1, 9][i]
            c.put(1 + i, y, ch, colour)
            c.put(78 - i, y, ch, colour)

    tag = "t h e   a r t   p a c k   o f   m o r v i k"
    line = "\u2500\u2500\u2550\u2261 " + tag + " \u2261\u2550\u2500\u2500"
    x0 = (80 - len(line)) // 2
    c.text(x0, 8, line, 8)
    c.colours(x0 + 5, 8, tag, [11, 11, 3, 3, 9, 9, 3, 3])

    # The list box: its top, the headings, the divider and its two sides.
    c.box(1, 9, 77, 21, 9)
    info = " issue one \u2219 winter 1996 \u2219 ansi \u2219 ascii \u2219 music \u2219 lit "
    x0 = c.centre(9, "\u2524" + info + "\u251c", 9) + 1
    c.text(x0, 9, info, 8)
    for word in ("issue one", "winter 1996", "ansi", "ascii", "music", "lit"):
        c.text(x0 + info.index(word), 9, word, 7)
    for x in range(0, 80):
        c.put(x, 21, 0x20, 7)
    c.put(1, 11, "\u251c", 9)
    c.put(77, 11, "\u2524", 9)
    for x in range(2, 77):
        c.put(x, 11, "\u2500", 1)
    c.text(5, 10, "Filename", 15)
    c.text(28, 10, "Artist", 15)
    c.text(62, 10, "Description", 15)
    for x in (5, 28, 62):
        c.put(x - 2, 10, BULLET, 3)
    return c


def encode_title(c):
    enc = Encoder()
    out = enc.reset() + ESC + b"[2J"
    for y in range(25):
        row = encode_row(enc, c.cells[y])
        if row:
            out += ESC + b"[%d;1H" % (y + 1) + row
    return out + ESC + b"[0m" + ESC + b"[22;1H\r\n"


def write(path):
    with open(path, "wb") as f:
        f.write(encode_title(draw()) + b"\x1a")
