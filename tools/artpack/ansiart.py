"""Drawing helpers for the sample pack and the title screen.

A Canvas is a grid of cells (code page 437 byte, foreground 0-15,
background 0-7, blink). Encode() turns it into the ANSI dialect the viewer
renders: colours through ESC[...m, runs of blanks skipped with ESC[nC, at
most 79 columns a line so that the line end never follows a wrap, and at
most 255 bytes a line.
"""

ESC = b"\x1b"
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]

# Code page 437 bytes used by the drawings.
FULL, UPPER, LOWER, LEFT, RIGHT = 0xDB, 0xDF, 0xDC, 0xDD, 0xDE
LIGHT, MEDIUM, DARK = 0xB0, 0xB1, 0xB2
BULLET, SMALLDOT = 0xF9, 0xFA

_UNI = ("\u0000\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
        "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")
_HIGH = ("\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec\u00c4\u00c5"
         "\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6\u00dc\u00a2\u00a3\u00a5\u20a7\u0192"
         "\u00e1\u00ed\u00f3\u00fa\u00f1\u00d1\u00aa\u00ba\u00bf\u2310\u00ac\u00bd\u00bc\u00a1\u00ab\u00bb"
         "\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255d\u255c\u255b\u2510"
         "\u2514\u2534\u252c\u251c\u2500\u253c\u255e\u255f\u255a\u2554\u2569\u2566\u2560\u2550\u256c\u2567"
         "\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256b\u256a\u2518\u250c\u2588\u2584\u258c\u2590\u2580"
         "\u03b1\u00df\u0393\u03c0\u03a3\u03c3\u00b5\u03c4\u03a6\u0398\u03a9\u03b4\u221e\u03c6\u03b5\u2229"
         "\u2261\u00b1\u2265\u2264\u2320\u2321\u00f7\u2248\u00b0\u2219\u00b7\u221a\u207f\u00b2\u25a0\u00a0")
CP437 = {}
for _i, _c in enumerate(_UNI):
    CP437[_c] = _i
for _i in range(0x20, 0x7F):
    CP437[chr(_i)] = _i
CP437["\u2302"] = 0x7F
for _i, _c in enumerate(_HIGH):
    CP437[_c] = 0x80 + _i


def cp(text):
    """The code page 437 bytes of a text written with the glyphs."""
    return bytes(CP437[c] for c in text)


class Canvas:
    def __init__(self, height, width=79):
        self.width, self.height = width, height
        self.cells = [[(0x20, 7, 0, False) for _ in range(width)] for _ in range(height)]

    def put(self, x, y, ch, fg=7, bg=0, blink=False):
        if 0 <= x < self.width and 0 <= y < self.height:
            if isinstance(ch, str):
                ch = CP437[ch]
            # Bytes that the stream or the console act on cannot be drawn.
            assert ch not in (7, 8, 9, 10, 12, 13, 14, 0x1A, 0x1B), "control byte %d" % ch
            self.cells[y][x] = (ch, fg, bg, blink)

    def get(self, x, y):
        if 0 <= x < self.width and 0 <= y < self.height:
            return self.cells[y][x]
        return (0x20, 7, 0, False)

    def text(self, x, y, s, fg=7, bg=0, blink=False):
        for i, c in enumerate(s):
            self.put(x + i, y, c, fg, bg, blink)

    def centre(self, y, s, fg=7, bg=0, blink=False):
        x = (self.width - len(s)) // 2
        self.text(x, y, s, fg, bg, blink)
        return x

    def colours(self, x, y, s, palette, bg=0):
        """Text whose letters take the colours of palette in turn."""
        for i, c in enumerate(s):
            self.put(x + i, y, c, palette[i % len(palette)], bg)

    def fill(self, x0, y0, x1, y1, ch, fg=7, bg=0):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, ch, fg, bg)

    def box(self, x0, y0, x1, y1, fg=7, bg=0, double=False):
        h, v, c = ("\u2550", "\u2551", "\u2554\u2557\u255a\u255d") if double else \
                  ("\u2500", "\u2502", "\u250c\u2510\u2514\u2518")
        for x in range(x0 + 1, x1):
            self.put(x, y0, h, fg, bg)
            self.put(x, y1, h, fg, bg)
        for y in range(y0 + 1, y1):
            self.put(x0, y, v, fg, bg)
            self.put(x1, y, v, fg, bg)
        self.put(x0, y0, c[0], fg, bg)
        self.put(x1, y0, c[1], fg, bg)
        self.put(x0, y1, c[2], fg, bg)
        self.put(x1, y1, c[3], fg, bg)


class Encoder:
    """Colour state of the renderer, so that each change costs few bytes."""

    def __init__(self):
        self.bold = self.blink = False
        self.fg, self.bg = 7, 0

    def reset(self):
        self.bold = self.blink = False
        self.fg, self.bg = 7, 0
        return ESC + b"[0m"

    def colour(self, fg, bg, blink):
        bold = fg >= 8
        if (fg, bg, blink) == (self.fg, self.bg, self.blink):
            return b""
        # Leaving bold or blink takes a reset; everything is then given anew.
        if (self.bold and not bold) or (self.blink != blink):
            parts = ["0"] + (["1"] if bold else []) + (["5"] if blink else [])
            parts += ["3%d" % PC_TO_ANSI[fg % 8], "4%d" % PC_TO_ANSI[bg]]
        else:
            # The foreground is always given: it keeps bold from dropping blink.
            parts = (["1"] if bold and not self.bold else []) + ["3%d" % PC_TO_ANSI[fg % 8]]
            if bg != self.bg:
                parts.append("4%d" % PC_TO_ANSI[bg])
        self.bold, self.blink, self.fg, self.bg = bold, blink, fg, bg
        return ESC + b"[" + ";".join(parts).encode() + b"m"


def encode_row(enc, cells, skip_blanks=True):
    last = len(cells) - 1
    while last >= 0 and cells[last][0] == 0x20 and cells[last][2] == 0:
        last -= 1
    out = b""
    x = 0
    while x <= last:
        ch, fg, bg, blink = cells[x]
        if skip_blanks and ch == 0x20 and bg == 0:
            run = x
            while run <= last and cells[run][0] == 0x20 and cells[run][2] == 0:
                run += 1
            if run - x >= 4:
                out += ESC + b"[%dC" % (run - x)
                x = run
                continue
        if ch == 0x20 and bg == enc.bg:
            out += b" "
        else:
            out += enc.colour(fg, bg, blink) + bytes([ch])
        x += 1
    # Rows end on black so that a scroll never brings in a coloured row.
    if enc.bg != 0 or enc.blink:
        out += enc.reset()
    return out


def encode(canvas, music=None):
    """The art lines of a canvas; music maps a row index to a music text
    written at the end of that row's line."""
    enc = Encoder()
    lines = []
    for y, row in enumerate(canvas.cells):
        line = (enc.reset() if y == 0 else b"") + encode_row(enc, row)
        if music and y in music:
            line += music[y]
        lines.append(line)
    return lines


def music(text):
    """A music sequence: ESC [, the music text (which starts with the
    introducer M, as in MF), 0x0E."""
    assert text.startswith("M")
    return ESC + b"[" + text.encode() + b"\x0e"


def art_file(path, artist, description, lines):
    """An art file: "+" and the artist, the description, the art, 0x1A."""
    head = []
    if artist is not None:
        head = [("+" + artist).encode(), description.encode()]
    body = head + lines
    for i, line in enumerate(body):
        assert len(line) <= 255, "%s: line %d has %d bytes" % (path, i + 1, len(line))
    with open(path, "wb") as f:
        f.write(b"\r\n".join(body) + b"\r\n\x1a")


# ---- Block letters -----------------------------------------------------------------

# Five rows per letter; "#" is a filled cell pair.
FONT = {
    "A": [" ### ", "#   #", "#####", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#### ", "#   #", "#### "],
    "C": [" ####", "#    ", "#    ", "#    ", " ####"],
    "D": ["#### ", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#### ", "#    ", "#####"],
    "F": ["#####", "#    ", "#### ", "#    ", "#    "],
    "G": [" ####", "#    ", "#  ##", "#   #", " ####"],
    "H": ["#   #", "#   #", "#####", "#   #", "#   #"],
    "I": ["###", " # ", " # ", " # ", "###"],
    "J": ["  ###", "   # ", "   # ", "#  # ", " ##  "],
    "K": ["#   #", "#  # ", "###  ", "#  # ", "#   #"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "#   #", "#   #"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", " ### "],
    "P": ["#### ", "#   #", "#### ", "#    ", "#    "],
    "Q": [" ### ", "#   #", "# # #", "#  # ", " ## #"],
    "R": ["#### ", "#   #", "#### ", "#  # ", "#   #"],
    "S": [" ####", "#    ", " ### ", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", " ### "],
    "V": ["#   #", "#   #", "#   #", " # # ", "  #  "],
    "W": ["#   #", "#   #", "# # #", "## ##", "#   #"],
    "X": ["#   #", " # # ", "  #  ", " # # ", "#   #"],
    "Y": ["#   #", " # # ", "  #  ", "  #  ", "  #  "],
    "Z": ["#####", "   # ", "  #  ", " #   ", "#####"],
    "0": [" ### ", "#  ##", "# # #", "##  #", " ### "],
    "1": [" # ", "## ", " # ", " # ", "###"],
    "2": ["#### ", "    #", " ### ", "#    ", "#####"],
    "6": [" ### ", "#    ", "#### ", "#   #", " ### "],
    "9": [" ### ", "#   #", " ####", "    #", " ### "],
    " ": ["  ", "  ", "  ", "  ", "  "],
    "!": ["#", "#", "#", " ", "#"],
}


def logo_width(word, pixel=2, gap=1):
    return sum(len(FONT[c][0]) * pixel + gap for c in word) - gap


def letter_pixels(font, word, x, pixel=1, gap=1):
    """The set pixels of word in font, each glyph pixel `pixel` columns wide,
    as (column, glyph row) pairs, and the column after the last letter."""
    pixels = []
    cx = x
    for c in word:
        glyph = font[c]
        for r, row in enumerate(glyph):
            for i, bit in enumerate(row):
                if bit == "#":
                    pixels.extend((cx + i * pixel + k, r) for k in range(pixel))
        cx += len(glyph[0]) * pixel + gap
    return pixels, cx


def logo(canvas, x, y, word, gradient, shadow=8, pixel=2, gap=1, shade=True):
    """Block letters: each row of the letters in the next colour of the
    gradient, a shaded right edge on every stroke and a drop shadow."""
    found, _ = letter_pixels(FONT, word, x, pixel, gap)
    mask = {(px, y + r) for (px, r) in found}
    for (px, py) in mask:
        if (px + 1, py + 1) not in mask:
            canvas.put(px + 1, py + 1, LIGHT, shadow)
    for (px, py) in mask:
        colour = gradient[min(py - y, len(gradient) - 1)]
        ch = FULL
        if shade and (px + 1, py) not in mask:
            ch = DARK
        canvas.put(px, py, ch, colour)
    return mask


def fade_bar(canvas, y, x0, x1, colours, left_to_right=True):
    """A bar of shade blocks that goes from dark to full across its width."""
    steps = [LIGHT, MEDIUM, DARK, FULL]
    n = x1 - x0 + 1
    for i in range(n):
        t = i / max(n - 1, 1)
        if not left_to_right:
            t = 1 - t
        level = min(int(t * len(colours) * len(steps)), len(colours) * len(steps) - 1)
        canvas.put(x0 + i, y, steps[level % len(steps)], colours[level // len(steps)])


# ---- Big block letters ---------------------------------------------------------------

# Fourteen pixel rows per letter, a pixel being one column wide and half a
# row high, so that every text row holds two of them: strokes three columns
# wide, cut corners and diagonals that step one column a pixel row.
BIG_FONT = {
    "D": ["#########..",
          "##########.",
          "###....####",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###....####",
          "##########.",
          "#########.."],
    "U": ["###.....###"] * 12 + ["###########",
                                 ".#########."],
    "S": [".##########",
          "###########",
          "###........",
          "###........",
          "###........",
          "###........",
          "##########.",
          ".##########",
          "........###",
          "........###",
          "........###",
          "........###",
          "###########",
          "##########."],
    "M": ["####    ####",
          "#####  #####",
          "############",
          "###.####.###",
          "###..##..###",
          "###......###",
          "###......###",
          "###......###",
          "###......###",
          "###......###",
          "###......###",
          "###......###",
          "###......###",
          "###......###"],
    "O": [".#########.",
          "###########",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###########",
          ".#########."],
    "R": ["##########.",
          "###########",
          "###.....###",
          "###.....###",
          "###.....###",
          "###########",
          "##########.",
          "###..###...",
          "###...###..",
          "###....###.",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###"],
    "V": ["###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          ".###...###.",
          ".###...###.",
          "..###.###..",
          "..###.###..",
          "...#####...",
          "....###...."],
    "I": ["###"] * 14,
    "K": ["###.....###",
          "###.....###",
          "###....###.",
          "###...###..",
          "###..###...",
          "###.###....",
          "#######....",
          "#######....",
          "###.###....",
          "###..###...",
          "###...###..",
          "###....###.",
          "###.....###",
          "###.....###"],
}


def big_logo_width(word, gap=2):
    return sum(len(BIG_FONT[c][0]) + gap for c in word) - gap


def big_logo(canvas, x, y, word, gradient, shadow=8, gap=2):
    """Big block letters from full and half blocks: pixel row p of the
    letters takes gradient[p], and a shadow one column right and one pixel
    row down falls wherever the letters leave a pixel free, in shade blocks
    where it fills a whole cell. A cell holds two colours only when one
    of them can be a background; otherwise its upper pixel wins."""
    found, cx = letter_pixels(BIG_FONT, word, x, 1, gap)
    pixels = {(px, p): gradient[p] for (px, p) in found}
    height = len(BIG_FONT[word[0]])
    shade = {(px + 1, p + 1) for (px, p) in pixels} - set(pixels)
    for cy in range((height + 2) // 2):
        for px in range(x, cx + 1):
            top, bottom = pixels.get((px, 2 * cy)), pixels.get((px, 2 * cy + 1))
            if top is None and (px, 2 * cy) in shade:
                top = shadow
            if bottom is None and (px, 2 * cy + 1) in shade:
                bottom = shadow
            if top is None and bottom is None:
                continue
            if (px, 2 * cy) in shade and (px, 2 * cy + 1) in shade:
                canvas.put(px, y + cy, MEDIUM, shadow)
            elif top == bottom:
                canvas.put(px, y + cy, FULL, top)
            elif bottom is None:
                canvas.put(px, y + cy, UPPER, top)
            elif top is None:
                canvas.put(px, y + cy, LOWER, bottom)
            elif bottom < 8:
                canvas.put(px, y + cy, UPPER, top, bottom)
            elif top < 8:
                canvas.put(px, y + cy, LOWER, bottom, top)
            else:
                canvas.put(px, y + cy, UPPER, top)
