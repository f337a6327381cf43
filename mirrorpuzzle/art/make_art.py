#!/usr/bin/env python3
"""Draws Trunkwell's pictures into ../data/gfx/ (standard library only).

Each picture is a list of filled shapes rendered with 4x4 supersampling, so edges come out
smooth; every PNG is 8-bit RGBA and keeps its own alpha.
"""
import math
import os
import struct
import zlib

SS = 4  # samples per pixel along each axis
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "gfx")


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, 0-255."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(width)] for _ in range(height)]

    def fill(self, inside, colour, alpha=1.0):
        """Composites colour over every pixel by the share of its samples for which inside(x, y)."""
        r, g, b = (c / 255.0 for c in colour)
        for py in range(self.h):
            for px in range(self.w):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    self.blend(px, py, r, g, b, alpha * hits / (SS * SS))

    def blend(self, x, y, r, g, b, a):
        dr, dg, db, da = self.px[y][x]
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        mix = lambda s, d: (s * a + d * da * (1 - a)) / oa
        self.px[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), oa)

    def save(self, name):
        rows = [[tuple(int(round(c * 255)) for c in p) for p in row] for row in self.px]
        write_png(os.path.join(OUT, name), self.w, self.h, rows)


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def capsule(x0, y0, x1, y1, radius):
    """All points within radius of the segment (x0, y0)-(x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        ex, ey = x0 + t * dx - x, y0 + t * dy - y
        return ex * ex + ey * ey <= radius * radius

    return inside


def polygon(points):
    def inside(x, y):
        odd = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                odd = not odd
            j = i
        return odd

    return inside


def elephant():
    """Side view, facing right: body, head, trunk curling down, big ear, four legs, tail."""
    c = Canvas(38, 30)
    skin, dark, ear = (150, 158, 172), (104, 110, 124), (178, 166, 176)
    c.fill(capsule(4, 14, 1.5, 19, 0.9), dark)                 # tail
    for x, shade in ((10, dark), (22, dark), (13, skin), (25, skin)):
        c.fill(capsule(x, 18, x, 26.5, 2.6), shade)            # far legs darker
    c.fill(ellipse(17, 14, 12.5, 8.5), skin)                   # body
    c.fill(ellipse(17, 17.5, 10, 4), dark, 0.25)               # belly shade
    c.fill(ellipse(29, 11, 6.5, 6.5), skin)                    # head
    c.fill(capsule(33.5, 12, 35.5, 19, 2.0), skin)             # trunk
    c.fill(capsule(35.5, 19, 33.5, 24, 1.6), skin)
    c.fill(capsule(33.5, 24, 31.5, 23, 1.3), skin)
    c.fill(ellipse(25, 12, 4.5, 6), ear)                       # ear
    c.fill(lambda x, y: ellipse(25, 12, 4.5, 6)(x, y) and not ellipse(25.6, 12, 3.6, 5)(x, y), dark)
    c.fill(polygon([(32.5, 15.5), (36.5, 17.5), (32.8, 17.0)]), (250, 248, 236))  # tusk
    c.fill(ellipse(31.5, 9, 1.1, 1.1), (30, 30, 36))           # eye
    c.fill(ellipse(31.8, 8.6, 0.4, 0.4), (255, 255, 255))
    for x in (13, 25):
        c.fill(rect(x - 2.6, 25.2, x + 2.6, 26.8), (220, 214, 200))  # toenails
    c.save("elephant.png")


def rabbit():
    """Sitting rabbit, seen from the front a little to the side: it is never turned."""
    c = Canvas(28, 34)
    fur, inner, dark = (204, 178, 148), (236, 170, 178), (120, 96, 78)
    c.fill(ellipse(9.5, 8, 2.8, 7.5), fur)                     # ears
    c.fill(ellipse(18.5, 8, 2.8, 7.5), fur)
    c.fill(ellipse(9.5, 8.5, 1.4, 5.8), inner)
    c.fill(ellipse(18.5, 8.5, 1.4, 5.8), inner)
    c.fill(ellipse(14, 25, 9, 8), fur)                         # body
    c.fill(ellipse(14, 27, 5.5, 5), (240, 230, 214))           # belly
    c.fill(ellipse(14, 16.5, 6.5, 5.5), fur)                   # head
    c.fill(ellipse(8, 31.5, 3.5, 2), dark)                     # feet
    c.fill(ellipse(20, 31.5, 3.5, 2), dark)
    c.fill(ellipse(11.3, 15.5, 1.1, 1.2), (30, 24, 20))        # eyes
    c.fill(ellipse(16.7, 15.5, 1.1, 1.2), (30, 24, 20))
    c.fill(ellipse(14, 18.6, 1.2, 0.9), (214, 110, 130))       # nose
    c.fill(capsule(14, 19.4, 14, 20.5, 0.35), dark)
    c.save("rabbit.png")


def mirror():
    """A mirror exactly 32 px long along x and 4 px thick: a dark frame round a bright glass."""
    c = Canvas(32, 4)
    c.fill(rect(0, 0, 32, 4), (70, 90, 120))
    for y, shade in ((1, (200, 228, 255)), (2, (150, 190, 235))):
        c.fill(rect(1, y, 31, y + 1), shade)
    c.fill(rect(6, 1, 9, 2), (255, 255, 255))                  # glint
    c.fill(rect(20, 1, 21, 2), (255, 255, 255))
    c.save("mirror.png")


def shadow():
    """A soft black blob: all colour black, the alpha a smooth bump, zero at the border."""
    size = 16
    c = Canvas(size, size)
    mid = size / 2.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - mid, y + 0.5 - mid) / mid
            a = max(0.0, 1.0 - d * d) ** 2 * 0.8
            c.px[y][x] = (0.0, 0.0, 0.0, a)
    c.save("shadow.png")


def medal():
    """A gold medal on a short red and blue ribbon."""
    c = Canvas(18, 20)
    c.fill(polygon([(4, 0), (8, 0), (10, 8), (6, 8)]), (200, 40, 50))
    c.fill(polygon([(14, 0), (10, 0), (8, 8), (12, 8)]), (40, 80, 190))
    c.fill(ellipse(9, 12.5, 6.8, 6.8), (150, 105, 20))         # rim
    c.fill(ellipse(9, 12.5, 5.6, 5.6), (245, 196, 48))         # face
    star = [(9 + (3.8 if i % 2 == 0 else 1.6) * math.sin(math.radians(i * 36)),
             12.7 - (3.8 if i % 2 == 0 else 1.6) * math.cos(math.radians(i * 36))) for i in range(10)]
    c.fill(polygon(star), (255, 236, 140))
    c.fill(ellipse(6.6, 10, 1.2, 0.8), (255, 250, 220), 0.8)   # highlight
    c.save("medal.png")


def pivot():
    """The bolt drawn at the hinge or axle of a moving object (a sprite of the object scripts)."""
    c = Canvas(10, 10)
    c.fill(ellipse(5, 5, 4.6, 4.6), (60, 64, 72))
    c.fill(ellipse(5, 5, 3.2, 3.2), (150, 156, 166))
    c.fill(ellipse(4.3, 4.3, 1.2, 1.2), (220, 224, 230))
    c.save("pivot.png")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for draw in (elephant, rabbit, mirror, shadow, medal, pivot):
        draw()
