"""The pieces of the sample pack, one function each."""

import math
import os
import random

from ansiart import (Canvas, art_file, encode, music, logo, logo_width, big_logo,
                     big_logo_width, fade_bar, cp,
                     FULL, UPPER, LOWER, LIGHT, MEDIUM, DARK, BULLET, SMALLDOT)

SHADES = [0x20, LIGHT, MEDIUM, DARK, FULL]


def shade(canvas, x, y, level, fg, bg):
    """A cell between two colours: level 0 is all bg, 4 all fg."""
    level = max(0, min(4, level))
    if level == 4 and fg < 8:
        canvas.put(x, y, 0x20, 7, fg)
    elif level == 0:
        canvas.put(x, y, 0x20, 7, bg)
    else:
        canvas.put(x, y, SHADES[level], fg, bg)


def morvik_logo():
    c = Canvas(16)
    fade_bar(c, 0, 0, 38, [4, 12, 14])
    fade_bar(c, 0, 40, 78, [4, 12, 14], left_to_right=False)
    word = "MORVIK"
    x = (79 - big_logo_width(word) - 1) // 2
    big_logo(c, x, 1, word, [15, 15, 14, 14, 14, 14, 12, 12, 12, 12, 12, 4, 4, 4])
    # Embers under the letters.
    rnd = random.Random(7)
    for xx in range(x - 2, x + big_logo_width(word) + 3):
        if rnd.random() < 0.35:
            c.put(xx, 9, rnd.choice([SMALLDOT, BULLET, LIGHT]), rnd.choice([4, 12, 6]))
    x0 = c.centre(10, "\u2500\u2500\u2500\u2500\u2524 a n s i   a r t   p a c k \u251c\u2500\u2500\u2500\u2500", 4)
    c.colours(x0 + 6, 10, "a n s i   a r t   p a c k", [14, 14, 12, 12])
    c.centre(12, "issue one  \u2219  winter 1996  \u2219  est. 1994", 6)
    c.centre(14, "\"we draw the line at 80 columns\"", 8)
    fade_bar(c, 15, 0, 38, [4, 12, 14])
    fade_bar(c, 15, 40, 78, [4, 12, 14], left_to_right=False)
    return c


def dusk_bbs():
    c = Canvas(22)
    word = "DUSK"
    x = 6
    big_logo(c, x, 0, word, [15, 15, 13, 13, 13, 13, 13, 5, 5, 5, 5, 5, 1, 1])
    # A crescent moon beside the logo.
    for y in range(0, 7):
        for xx in range(0, 16):
            dx, dy = (xx - 7) / 2.0, y - 3
            inside = dx * dx + dy * dy <= 9.5
            bite = (dx - 1.3) ** 2 + (dy + 0.6) ** 2 <= 7.5
            if inside and not bite:
                c.put(60 + xx, y, FULL if dx * dx + dy * dy < 6 else DARK, 14)
    rnd = random.Random(3)
    for _ in range(18):
        xx, yy = rnd.randrange(52, 79), rnd.randrange(0, 8)
        if c.get(xx, yy)[0] == 0x20:
            c.put(xx, yy, rnd.choice([SMALLDOT, BULLET, "*"]), rnd.choice([7, 8, 15]))
    tag = "b  u  l  l  e  t  i  n     b  o  a  r  d"
    c.text(x + (big_logo_width(word) - len(tag)) // 2, 8, tag, 5)
    c.box(3, 9, 75, 20, 5, double=True)
    info = [
        ("sysop", "Nightjar"),
        ("nodes", "3 lines, 28.8k v.34 on every node"),
        ("online", "2.1 gigs of ansi, demos, music modules"),
        ("since", "1992, every night from 9pm to 7am"),
        ("dial", "+1 555 0142 996"),
    ]
    for i, (k, v) in enumerate(info):
        y = 11 + i * 1
        c.text(7, y, k.rjust(7), 8)
        c.put(15, y, BULLET, 13)
        c.text(17, y, v, 15 if k in ("dial", "sysop") else 7)
    c.text(7, 17, "world headquarters of", 8)
    c.colours(29, 17, "MORVIK", [13, 5])
    c.text(36, 17, "\u2219 ansi \u2219 ascii \u2219 lit \u2219 music", 8)
    c.text(7, 18, "new users welcome, leechers are not", 5)
    return c


def sunset():
    c = Canvas(23)
    horizon = 13
    sun_x, sun_r = 39, 10.0
    rnd = random.Random(11)
    # Sky: night blue at the top to red and yellow at the horizon.
    bands = [(1, 0), (1, 0), (5, 1), (5, 1), (4, 5), (4, 5), (12, 4), (12, 4), (6, 4), (14, 6),
             (14, 6), (14, 6), (14, 6)]
    for y in range(horizon):
        fg, bg = bands[y]
        for x in range(79):
            if y < 2:
                c.put(x, y, 0x20, 7, 1 if y == 1 else 0)
                if rnd.random() < 0.06:
                    c.put(x, y, rnd.choice([SMALLDOT, BULLET]), rnd.choice([7, 15]), 1 if y == 1 else 0)
                continue
            # Each band mixes into the next one with a shade.
            frac = (y % 2) * 2 + (1 if (x + y) % 3 == 0 else 0)
            shade(c, x, y, frac, fg if fg < 8 else fg, bg)
    # The sun: a disc sinking into the sea, drawn with half blocks.
    for y in range(horizon - 8, horizon):
        for x in range(sun_x - 15, sun_x + 16):
            dy_top = (horizon - y - 0.75)
            dy_bot = (horizon - y - 0.25)
            dx = (x - sun_x) / 2.0
            top = dx * dx + dy_top * dy_top <= sun_r * sun_r / 4.0
            bot = dx * dx + dy_bot * dy_bot <= sun_r * sun_r / 4.0
            _, _, bg, _ = c.get(x, y)
            if top and bot:
                c.put(x, y, FULL, 14, bg)
            elif top:
                c.put(x, y, UPPER, 14, bg)
            elif bot:
                c.put(x, y, LOWER, 14, bg)
    # Mountains on both sides.
    for x in range(79):
        h_left = max(0, 6 - abs(x - 8) // 2) + (1 if x % 5 == 0 else 0)
        h_right = max(0, 5 - abs(x - 68) // 3)
        h = max(h_left, h_right)
        for k in range(h):
            y = horizon - 1 - k
            c.put(x, y, FULL, 8 if k < h - 1 else 0, 0)
            if k == h - 1:
                c.put(x, y, LOWER, 0, c.get(x, y - 1)[2])
    # The sea: darker rows with the sun's glitter below it.
    for y in range(horizon, 23):
        depth = y - horizon
        for x in range(79):
            bg = 1
            dist = abs(x - sun_x)
            width = 9 - depth * 0.6
            if dist < width and rnd.random() < 0.8 - depth * 0.06:
                c.put(x, y, rnd.choice([UPPER, LOWER, "\u2500", "\u2550"]),
                      14 if rnd.random() < 0.6 else 12, 1 if depth > 1 else 4)
            elif rnd.random() < 0.12:
                c.put(x, y, rnd.choice(["\u2500", "~", UPPER]), 9 if depth < 4 else 3, bg)
            else:
                c.put(x, y, 0x20, 7, bg)
    c.text(2, 22, "vexel \u2219 morvik", 9, 1)
    return c


def the_deep():
    """A long piece: from the sky above a boat down to the sea floor."""
    height = 112
    c = Canvas(height)
    rnd = random.Random(5)
    left, right = 0, 78
    surface = 12

    # Sky with stars and a moon, clouds, the boat on the surface.
    for y in range(surface):
        for x in range(left, right + 1):
            if rnd.random() < 0.04:
                c.put(x, y, rnd.choice([SMALLDOT, BULLET, "*", "+"]), rnd.choice([7, 8, 15, 11]))
    for y in range(1, 5):
        for x in range(58, 70):
            dx, dy = (x - 63.5) / 2.0, y - 2.5
            if dx * dx + dy * dy <= 3.2:
                c.put(x, y, FULL, 15)
            elif dx * dx + dy * dy <= 4.6:
                c.put(x, y, DARK, 7)
    for cx, cy, w in ((14, 3, 14), (34, 6, 18), (48, 2, 10)):
        for x in range(cx, cx + w):
            c.put(x, cy, LOWER if x in (cx, cx + w - 1) else FULL, 8)
            if cx + 2 <= x < cx + w - 3:
                c.put(x, cy - 1, LOWER, 8)
    boat = [
        "      |\\      ",
        "      | \\     ",
        "      |  \\    ",
        "      |___\\   ",
        " \\__________/ ",
    ]
    for i, row in enumerate(boat):
        for j, ch in enumerate(row):
            if ch != " ":
                c.put(20 + j, surface - 5 + i, ch, 6 if i == 4 else 15)
    for x in range(left, right + 1):
        c.put(x, surface, rnd.choice([UPPER, "~", UPPER, "\u2580"]), 11, 1)
    c.put(20 + 6, surface, "|", 8, 1)

    # The water column: blue, then shaded towards black, then black.
    for y in range(surface + 1, height - 8):
        depth = y - surface
        for x in range(left, right + 1):
            if depth < 30:
                c.put(x, y, 0x20, 7, 1)
                if rnd.random() < 0.015:
                    c.put(x, y, rnd.choice(["o", SMALLDOT, "\u00b0"]), 11, 1)
            elif depth < 60:
                t = (depth - 30) / 30.0
                r = rnd.random()
                ch = DARK if r < t * 0.5 else MEDIUM if r < t else LIGHT if r < t + 0.3 else 0x20
                c.put(x, y, ch, 0, 1)
            else:
                c.put(x, y, 0x20, 7, 0)
                if rnd.random() < 0.01:
                    c.put(x, y, SMALLDOT, 1, 0)
    # Depth marks on the right.
    for m in range(1, 10):
        y = surface + m * 10
        bg = c.get(right, y)[2]
        c.text(right - 6, y, "%3dm \u2500" % (m * 100), 3 if m < 6 else 8, bg)

    # Fish, shoals and seaweed.
    def fish(x, y, colour, left_facing):
        body = "<\u00b0)))><" if left_facing else "><(((\u00b0>"
        bg = c.get(x, y)[2]
        c.text(x, y, body, colour, bg)

    for _ in range(22):
        y = rnd.randrange(surface + 3, surface + 56)
        x = rnd.randrange(2, 62)
        fish(x, y, rnd.choice([14, 12, 10, 13, 15, 11]), rnd.random() < 0.5)
    for k in range(12):
        y = surface + 20 + (k % 4)
        x = 40 + k * 2
        c.put(x, y, "\u00bb", 7, 1)

    # The wreck, lying on a ledge.
    wreck = [
        "              |             ",
        "             _|_            ",
        "      ______|___|_____      ",
        "     /  o    o    o   \\__   ",
        "    /____________________\\  ",
        " \u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580 ",
    ]
    top = surface + 62
    for i, row in enumerate(wreck):
        for j, ch in enumerate(row):
            if ch != " ":
                c.put(8 + j, top + i, ch, 6 if i < 5 else 8, 0)
    c.text(14, top + 7, "s.s. morvik, lost 1994", 8)

    # Jellyfish and an angler's lamp in the dark.
    for jx, jy, col in ((52, surface + 68, 13), (64, surface + 74, 5), (44, surface + 80, 13)):
        c.text(jx, jy, "\u2584\u2588\u2588\u2584", col)
        c.text(jx, jy + 1, "\u2502)(\u2502", col)
        c.text(jx, jy + 2, ")\u2502 (", col - 8 if col > 8 else col)
    ax, ay = 30, surface + 88
    c.put(ax, ay - 2, "\u263c", 14)
    c.put(ax + 1, ay - 1, "\\", 8)
    c.text(ax + 2, ay, "\u2584\u2588\u2588\u2588\u2584 ", 8)
    c.text(ax + 1, ay + 1, "\u2590\u2588\u00b0\u2588\u2588\u2588\u2588\u258c<", 8)
    c.put(ax + 3, ay + 1, "\u00b0", 14)
    c.text(ax + 2, ay + 2, "\u2580vvv\u2580", 7)

    # The sea floor: sand in shades, rocks, a chest.
    floor = height - 8
    for y in range(floor, height):
        for x in range(left, right + 1):
            wave = math.sin(x / 6.0) * 1.5
            level = (y - floor) + wave
            if level < 0.5:
                continue
            if level < 3:
                c.put(x, y, [LIGHT, MEDIUM, DARK][int(level)], 6, 0)
            elif rnd.random() < 0.3:
                c.put(x, y, rnd.choice([LIGHT, SMALLDOT]), 14, 6)
            else:
                c.put(x, y, 0x20, 7, 6)
    c.text(36, floor + 1, "\u2584\u2584\u2584\u2584\u2584\u2584", 6)
    c.text(36, floor + 2, "\u2588\u2592$$\u2592\u2588", 14, 6)
    c.text(25, height - 1, " the end of the deep \u2219 vexel \u2219 morvik ", 14, 4)
    return c


def lighthouse():
    """Drawn for the 50-line mode, where a cell is square: 48 rows."""
    c = Canvas(48)
    rnd = random.Random(9)
    sea = 38
    for y in range(sea):
        for x in range(79):
            if rnd.random() < 0.03:
                c.put(x, y, rnd.choice([SMALLDOT, BULLET, "*"]), rnd.choice([7, 8, 15]))
    # The moon.
    for y in range(2, 10):
        for x in range(60, 72):
            d = (x - 65.5) ** 2 + (y - 5.5) ** 2
            if d <= 12:
                c.put(x, y, FULL if d < 8 else DARK, 15 if d < 5 else 7)
    # The beam: a fan of light from the lamp to the left.
    lamp_x, lamp_y = 52, 12
    for y in range(4, 22):
        for x in range(0, lamp_x - 2):
            dx, dy = lamp_x - x, y - lamp_y
            if abs(dy) <= dx * 0.22:
                edge = abs(dy) / (dx * 0.22 + 0.01)
                ch = FULL if edge < 0.3 and dx < 12 else DARK if edge < 0.55 else MEDIUM if edge < 0.8 else LIGHT
                c.put(x, y, ch if dx < 24 else min(ch, MEDIUM), 14 if dx < 24 else 7)
    # The lamp room, the gallery and the striped tower, widening downwards.
    c.text(lamp_x - 2, 9, "\u2584\u2588\u2584", 4)
    c.text(lamp_x - 3, 10, "\u2588\u2588\u2588\u2588\u2588", 4)
    c.text(lamp_x - 3, 11, "\u2502\u2588\u2588\u2588\u2502", 8)
    c.text(lamp_x - 2, 11, "\u2588\u2588\u2588", 14)
    c.text(lamp_x - 2, 12, "\u2588\u263c\u2588", 14)
    c.put(lamp_x - 1, 12, "\u263c", 15, 6)
    c.text(lamp_x - 3, 13, "\u2502\u2588\u2588\u2588\u2502", 8)
    c.text(lamp_x - 2, 13, "\u2588\u2588\u2588", 14)
    c.text(lamp_x - 5, 14, "\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580", 7)
    for y in range(15, 40):
        half = 3 + (y - 15) // 6
        band = ((y - 15) // 4) % 2
        for x in range(lamp_x - half, lamp_x + half + 1):
            shade_ch = DARK if x == lamp_x + half else FULL
            c.put(x, y, shade_ch, 4 if band else 15)
        if y in (20, 28, 35):
            c.put(lamp_x, y, "\u25a0", 14, 0)
    # Rocks and the sea.
    for y in range(sea, 48):
        for x in range(79):
            rock = abs(x - lamp_x) < 10 + (y - sea) * 2 and y < 42
            if rock:
                c.put(x, y, rnd.choice([FULL, DARK, MEDIUM]), 8)
            else:
                c.put(x, y, 0x20, 7, 1)
                if rnd.random() < 0.25:
                    c.put(x, y, rnd.choice(["~", "\u2500", UPPER]), rnd.choice([9, 3, 11]), 1)
                # Light on the water under the beam.
                if x < lamp_x - 12 and (x + y) % 5 == 0 and y < 41:
                    c.put(x, y, "\u2550", 14, 1)
    c.text(2, 46, " lighthouse \u2219 made for 50 lines \u2219 tarn \u2219 morvik ", 15, 1)
    return c


def neon():
    c = Canvas(20)
    c.box(2, 0, 76, 19, 8, double=True)
    word = "OPEN"
    x = (79 - logo_width(word)) // 2
    logo(c, x, 3, word, [12, 12, 12, 12, 12], shadow=4, shade=False)
    # The tube glows and blinks letter by letter.
    for py in range(3, 9):
        for px in range(x, x + logo_width(word) + 1):
            ch, fg, bg, _ = c.get(px, py)
            if ch != 0x20:
                c.put(px, py, ch, fg, 0, blink=(px - x) // 11 % 2 == 1)
    c.centre(10, "\u2219 \u2219 \u2219   24 hours a day   \u2219 \u2219 \u2219", 11)
    x0 = c.centre(12, "\u25ba\u25ba  NOW ONLINE  \u25c4\u25c4", 14, blink=True)
    c.text(x0 + 4, 12, "NOW ONLINE", 15, 4, blink=True)
    c.centre(14, "dusk bbs \u2219 +1 555 0142 996 \u2219 28.8k", 7)
    c.centre(16, "the sign that never sleeps", 8)
    for i in range(3, 76, 4):
        c.put(i, 1, "\u00b0", 13, 0, blink=True)
        c.put(i, 18, "\u00b0", 5)
    c.text(58, 17, "rook \u2219 morvik", 8)
    return c


def _at(row, column):
    return b"\x1b[%d;%dH" % (row, column)


def _fg(colour):
    bold = b"1;" if colour >= 8 else b"0;"
    return b"\x1b[" + bold + b"3%d;40m" % [0, 4, 2, 6, 1, 5, 3, 7][colour % 8]


def _line_points(a, b):
    (x0, y0), (x1, y1) = a, b
    n = max(abs(x1 - x0), abs(y1 - y0))
    return [(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n)) for i in range(1, n)]


def star_map():
    """Drawn by moving the cursor: every line jumps to its places with
    ESC[row;colH, saves and restores the cursor for the labels, and draws a
    comet's tail with relative moves."""
    lines = []
    home = _at(1, 1)
    lines.append(b"\x1b[0m" + _at(1, 1) + _fg(1) + cp("\u2554" + "\u2550" * 77 + "\u2557") + home)
    for first in (2, 12):
        line = _fg(1)
        for row in range(first, first + 10):
            line += _at(row, 1) + cp("\u2551") + _at(row, 79) + cp("\u2551")
        lines.append(line + home)
    lines.append(_at(22, 1) + _fg(1) + cp("\u255a" + "\u2550" * 77 + "\u255d") + home)
    lines.append(_at(1, 28) + _fg(9) + cp("\u2561 ") + _fg(15) + cp("s t a r   c h a r t") +
                 _fg(9) + cp(" \u255e") + home)

    rnd = random.Random(21)
    for _ in range(4):
        line = _fg(8)
        for _ in range(9):
            line += _at(rnd.randrange(2, 22), rnd.randrange(3, 78)) + cp(rnd.choice(["\u00b7", "\u2219"]))
        lines.append(line + home)

    figures = {
        "ursa major": ([(8, 4), (14, 3), (20, 4), (26, 6), (27, 10), (37, 10), (37, 6), (26, 6)],
                       [(0, 1), (1, 2), (2, 3), (3, 4), (4, 5), (5, 6), (6, 7)], (12, 11)),
        "cassiopeia": ([(52, 4), (56, 8), (61, 5), (66, 9), (70, 4)],
                       [(0, 1), (1, 2), (2, 3), (3, 4)], (55, 11)),
        "orion": ([(30, 13), (44, 12), (34, 17), (37, 16), (40, 15), (31, 21), (45, 21)],
                  [(0, 2), (1, 4), (2, 3), (3, 4), (2, 5), (4, 6)], (48, 17)),
    }
    colours = {(30, 13): 12, (45, 21): 11, (37, 16): 15}
    for name, (stars, links, label) in figures.items():
        # The figure's lines first, a few cells a line of the file.
        dots = []
        for a, b in links:
            dots += _line_points(stars[a], stars[b])
        for i in range(0, len(dots), 14):
            line = _fg(8)
            for x, y in dots[i:i + 14]:
                line += _at(y, x) + cp("\u2219")
            lines.append(line + home)
        line = b""
        for x, y in stars:
            line += _at(y, x) + _fg(colours.get((x, y), 14)) + cp("*")
        lines.append(line + home)
        # The label: save the cursor, write, come back, mark the place.
        x, y = label
        lines.append(_at(y, x) + b"\x1b[s" + _fg(3) + name.encode() + b"\x1b[u" + b"\x1b[1B" +
                     _fg(8) + cp("\u2500" * len(name)) + home)

    # A comet: the head, then its tail drawn backwards with cursor moves.
    comet = _at(3, 46) + _fg(15) + cp("\u263c")
    for k, ch in enumerate(["\u2588", "\u2593", "\u2592", "\u2591", "\u2219"]):
        comet += b"\x1b[1B\x1b[3D" + _fg([15, 11, 11, 3, 8][k]) + cp(ch + ch)
    lines.append(comet + home)
    lines.append(_at(23, 3) + _fg(8) + b"tarn " + cp("\u2219") + b" morvik " + cp("\u2219") +
                 b" every star put in place by the cursor")
    return lines


def ode_to_joy():
    """A keyboard with the theme of the choral finale, played as the lines
    arrive."""
    c = Canvas(20)
    word = "JOY"
    x = (79 - logo_width(word)) // 2
    logo(c, x, 1, word, [15, 14, 14, 6, 6], shadow=8)
    c.centre(0, "o d e   t o", 7)
    c.centre(7, "after the choral finale of the ninth symphony \u2219 1824", 8)
    # The keyboard: white keys three columns wide with a thin line between
    # them, black keys over the upper part of the lines after C, D, F, G, A.
    left, whites, top = 5, 23, 9
    for k in range(whites):
        for y in range(top, top + 8):
            for i in range(3):
                c.put(left + k * 3 + i, y, "\u2502" if i == 2 else 0x20, 0, 7)
        for i in range(3):
            c.put(left + k * 3 + i, top + 8, UPPER, 8)
        if k % 7 in (0, 1, 3, 4, 5) and k < whites - 1:
            for y in range(top, top + 5):
                c.put(left + k * 3 + 2, y, FULL, 0, 7)
                c.put(left + k * 3 + 3, y, FULL, 0, 7)
            c.put(left + k * 3 + 2, top + 5, UPPER, 0, 7)
            c.put(left + k * 3 + 3, top + 5, UPPER, 0, 7)
    left = 4
    c.text(left, top + 10, "mirelle \u2219 morvik", 8)
    c.text(left + 48, top + 10, "the speaker plays along", 7)
    phrase = "E E F G G F E D C C D E"
    tunes = {
        1: music("MF MN T140 O3 L4 " + phrase + " E. D8 D2"),
        7: music("MF " + phrase + " D. C8 C2"),
        12: music("MF D D E C D E8 F8 E C D E8 F8 E D C D <G2 >P4"),
        18: music("MF " + phrase + " D. C8 C2"),
    }
    return encode(c, music=tunes)


def greensleeves():
    c = Canvas(22)
    # A parchment scroll: rolled ends in shades of brown and yellow.
    for y in range(1, 20):
        for x in range(8, 71):
            c.put(x, y, 0x20, 7, 6)
            if (x * 7 + y * 3) % 11 == 0 and not 2 <= y <= 15:
                c.put(x, y, LIGHT, 14, 6)
    for y in range(0, 21):
        for x, ch in ((5, LIGHT), (6, MEDIUM), (7, DARK), (71, DARK), (72, MEDIUM), (73, LIGHT)):
            c.put(x, y, ch, 14 if y in (0, 20) else 6)
    for x in range(8, 71):
        c.put(x, 0, LOWER, 6)
        c.put(x, 20, UPPER, 6)
    verse = [
        "Alas, my love, you do me wrong,",
        "to cast me off discourteously,",
        "for I have loved you well and long,",
        "delighting in your company.",
        "",
        "Greensleeves was all my joy,",
        "Greensleeves was my delight,",
        "Greensleeves was my heart of gold,",
        "and who but my lady Greensleeves.",
    ]
    c.centre(2, "\u2219 G R E E N S L E E V E S \u2219", 15, 6)
    c.centre(3, "an english ballad of the sixteenth century", 0, 6)
    for i, text in enumerate(verse):
        c.text(14, 6 + i, text, 0 if i < 4 else 10, 6)
    c.text(50, 17, "~ mirelle, morvik", 4, 6)
    first = "O2 L4 A >C2 D E. F8 E D2 <B G. A8 B >C2 <A A. G#8 A B2 G# E2"
    second = "O2 A >C2 D E. F8 E D2 <B G. A8 B >C. <B8 A G#. F#8 G# A2. P4"
    tunes = {
        7: music("MF ML T110 " + first),
        12: music("MF MN " + second),
        14: music("MF " + second),
    }
    return encode(c, music=tunes)


def untitled():
    """A piece without the header marker: its first two lines are only
    lost lines to the viewer."""
    c = Canvas(14)
    for y in range(0, 12):
        for x in range(44, 62):
            d = ((x - 53) / 2.0) ** 2 + (y - 5.5) ** 2
            if d <= 30:
                c.put(x, y, FULL if d < 22 else DARK, 14 if d < 12 else 6)
    # The cat: a black shape against the moon, sitting on the wall.
    cat = [
        "  #   #  ",
        "  #####  ",
        "  #####  ",
        "   ###   ",
        "  #####  ",
        " ####### ",
        " #######~",
    ]
    for i, row in enumerate(cat):
        for j, ch in enumerate(row):
            if ch == "#":
                c.put(48 + j, 4 + i, 0x20, 7, 0)
            elif ch == "~":
                c.put(48 + j, 4 + i, "\u2550", 8)
    for x in range(20, 79):
        c.put(x, 11, FULL, 8)
        c.put(x, 12, "\u2580" if x % 6 else FULL, 8)
    c.put(50, 6, "\u2219", 10)
    c.put(52, 6, "\u2219", 10)
    c.text(2, 13, "found on a floppy, no name on it", 8)
    return ["untitled".encode(), "who drew this?".encode()] + encode(c)


def lit(title, sections):
    """A text file in colour: a heading bar, then sections of lines."""
    enc = []
    enc.append(b"\x1b[0;44;1;37m" + cp("  " + title.ljust(75)) + b"\x1b[0m")
    enc.append(b"\x1b[0;34m" + cp("\u2580" * 77) + b"\x1b[0m")
    for heading, lines in sections:
        enc.append(b"")
        enc.append(b"\x1b[1;36m" + cp("\u25a0 ") + b"\x1b[1;37m" + heading.encode() + b"\x1b[0;36m " +
                   cp("\u2500" * (72 - len(heading))))
        for text in lines:
            # Words between backquotes stand out in yellow.
            out = b"\x1b[0;37m  "
            for i, part in enumerate(text.split("`")):
                if i:
                    out += b"\x1b[1;33m" if i % 2 else b"\x1b[0;37m"
                out += cp(part)
            enc.append(out + b"\x1b[0m")
    enc.append(b"")
    enc.append(b"\x1b[1;30m" + cp("\u2500" * 30 + " \u2219 morvik \u2219 " + "\u2500" * 35) + b"\x1b[0m")
    return enc


def news():
    return lit("MORVIK NEWS  \u2219  issue one  \u2219  winter 1996", [
        ("What is in the pack", [
            "Twelve files, all drawn for this issue. Start with `MORVIK.ANS`, then",
            "try `DEEP.ANS` at 2400 baud (F3) and watch it come down the line.",
            "`LIGHTHSE.ANS` was made for the 50-line mode: press `F2` first.",
            "`ODE.ANS` and `GREENSLV.ANS` play music on the PC speaker.",
        ]),
        ("The viewer", [
            "Anselm wrote a new viewer for the pack. `F1` shows the keys, `F6` takes",
            "a new file mask (try `..\\OLDPACK\\*.ANS` or `C:*.LIT`), `F9` and `F10` pick",
            "your own highlight colours. `Escape` leaves.",
        ]),
        ("Greets", [
            "to the night owls on `Dusk BBS`, to everyone who still sends floppies",
            "by mail, and to the people who drew in `80 columns` before us.",
        ]),
        ("Next issue", [
            "Spring 1997, if the modem holds out. New members are welcome: leave",
            "a note to `Quill` on Dusk BBS.",
        ]),
    ])


def members():
    rows = [
        ("Rook", "logos, ansi", "founder, draws the letters"),
        ("Vexel", "ansi pictures", "sunsets, the sea, long scrolls"),
        ("Tarn", "ansi", "50-line pieces, cursor art"),
        ("Mirelle", "ansi music", "makes the speaker sing"),
        ("Nightjar", "sysop", "runs Dusk BBS, our home"),
        ("Quill", "lit, news", "writes everything you read"),
        ("Anselm Kovarc", "code", "the viewer and the intro"),
    ]
    lines = []
    for name, role, note in rows:
        lines.append("`" + name.ljust(15) + "`" + role.ljust(16) + note)
    return lit("MORVIK MEMBERS  \u2219  who is who", [
        ("Members", lines),
        ("Joining", [
            "We take anyone who draws, writes or codes and can keep a deadline.",
            "Send a piece with your handle in it to `Quill` on `Dusk BBS`.",
        ]),
    ])


def write_all(folder):
    os.makedirs(folder, exist_ok=True)

    def put(name, artist, description, lines):
        art_file(os.path.join(folder, name), artist, description, lines)

    put("MORVIK.ANS", "Rook", "Morvik group logo", encode(morvik_logo()))
    put("DUSK.ANS", "Nightjar", "Dusk BBS advert", encode(dusk_bbs()))
    put("SUNSET.ANS", "Vexel", "Sunset over the bay", encode(sunset()))
    put("DEEP.ANS", "Vexel", "The deep, 112 lines", encode(the_deep()))
    put("LIGHTHSE.ANS", "Tarn", "Lighthouse (F2: 50 lines)", encode(lighthouse()))
    put("NEON.ANS", "Rook", "Neon sign, blinking", encode(neon()))
    put("STARMAP.ANS", "Tarn", "Star chart by cursor", star_map())
    put("ODE.ANS", "Mirelle", "Ode to Joy, with music", ode_to_joy())
    put("GREENSLV.ANS", "Mirelle", "Greensleeves, with music", greensleeves())
    put("UNTITLED.ANS", None, None, untitled())
    put("NEWS.LIT", "Quill", "Pack news, winter 1996", news())
    put("MEMBERS.LIT", "Quill", "Who is who in Morvik", members())
