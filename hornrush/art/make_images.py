#!/usr/bin/env python3
"""Draws hornrush's seven images into ../data/.

Items are drawn with multiply blending over the lit ground, so each one is a light-coloured body
inside a dark outline. Their empty pixels are white and fully transparent (RGBA): white changes
nothing under multiply whether or not the blend honours alpha, so no box shows round an item.
The player is drawn with alpha blending: an RGB picture whose pure black the game masks away,
facing the top edge of its image.

    python3 make_images.py [--preview DIR]

--preview also writes enlarged views of each image on grey, and a lit patch of ground with every
item multiplied onto it, to check how they read in the game.
"""
import math
import os
import random
import sys

import pngfile
from raster import (Canvas, bezier, box, capsule, circle, ellipse, intersect, mix, polygon,
                    polyline, subtract, tube, union)

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")

OUTLINE = (38, 30, 24)


def horn():
    """A curved brass horn, mouthpiece low left, bell opening to the right; drawn centred."""
    c = Canvas(24, 24)
    path = bezier((3.5, 19.5), (3.0, 6.5), (17.5, 7.5), 60)
    radius = lambda t: 0.9 + 2.6 * t * t
    body = tube(path, radius)
    bell = ellipse(19.0, 7.6, 2.2, 5.6)
    shape = union(body, bell)

    def brass(x, y):
        # Light from the top left: a highlight along the inner edge of the curve.
        sx, sy, t = min(path, key=lambda p: (x - p[0]) ** 2 + (y - p[1]) ** 2)
        side = ((x - sx) * -0.6 + (y - sy) * -0.8) / max(radius(t), 0.8)
        return mix((176, 116, 34), (255, 236, 140), 0.5 + 0.6 * side)

    c.paint(lambda x, y: shape(x, y) - 1.0, OUTLINE)
    c.paint(body, brass)
    c.paint(bell, lambda x, y: mix((255, 226, 120), (190, 130, 40), (x - 17.0) / 4))
    c.paint(ellipse(19.8, 7.6, 1.0, 4.0), (120, 66, 20))  # the bell's dark inside
    for t in (0.38, 0.62):  # two bands round the tube
        x, y, _ = path[int(t * 60)]
        r = radius(t) + 0.3
        c.paint(intersect(circle(x, y, r), capsule(x - 0.6, y - 4, x + 0.6, y + 4, 0.55)),
                (140, 84, 26))
    c.outlined(circle(3.6, 19.8, 1.2), (225, 225, 235), OUTLINE, 0.8)  # mouthpiece
    return c


def clock():
    """An alarm clock: white face, steel-blue case, two bells and dark hands at ten past ten."""
    c = Canvas(20, 20)
    for bx in (4.6, 15.4):
        c.outlined(circle(bx, 3.8, 2.4), (150, 185, 235), OUTLINE)
    for lx in (5.0, 15.0):
        c.outlined(capsule(10, 12, lx, 18.4, 0.7), (110, 140, 200), OUTLINE, 0.8)
    c.outlined(circle(10, 11, 7.4), (95, 135, 210), OUTLINE)
    c.paint(circle(10, 11, 5.6), (252, 250, 236))
    for a in range(0, 360, 90):
        x, y = 10 + 4.6 * math.sin(math.radians(a)), 11 - 4.6 * math.cos(math.radians(a))
        c.paint(circle(x, y, 0.6), (90, 90, 110))
    c.paint(capsule(10, 11, 7.0, 8.8, 0.6), (40, 40, 52))   # hour hand
    c.paint(capsule(10, 11, 13.6, 8.4, 0.5), (40, 40, 52))  # minute hand
    c.paint(circle(10, 11, 0.9), (200, 40, 40))
    return c


def light():
    """A glowing light bulb with a grey screw base and short rays."""
    c = Canvas(20, 20)
    for a in (-60, -30, 0, 30, 60):
        s, co = math.sin(math.radians(a)), math.cos(math.radians(a))
        c.outlined(capsule(10 + 7.4 * s, 8 - 7.4 * co, 10 + 9.0 * s, 8 - 9.0 * co, 0.5),
                   (255, 250, 170), OUTLINE, 0.7)
    glass = union(circle(10, 8, 5.4), polygon([(6.6, 11), (13.4, 11), (12.4, 14), (7.6, 14)]))
    c.paint(lambda x, y: glass(x, y) - 1.0, OUTLINE)
    c.paint(glass, lambda x, y: mix((255, 255, 235), (255, 214, 60),
                                    math.hypot(x - 8.6, y - 6.4) / 7))
    c.paint(circle(8.2, 6.2, 1.3), (255, 255, 255))
    base = box(7.4, 14, 12.6, 18.2)
    c.outlined(base, (175, 178, 190), OUTLINE, 0.8)
    for y in (15.2, 16.9):
        c.paint(box(7.4, y, 12.6, y + 0.55), (100, 100, 112))
    return c


def shoes():
    """A pair of red running shoes seen from the side, one behind the other, white soles."""
    c = Canvas(20, 20)

    def shoe(dx, dy, upper):
        body = union(polygon([(1.5 + dx, 4.5 + dy), (5.5 + dx, 4.0 + dy), (7.0 + dx, 6.8 + dy),
                              (12.0 + dx, 8.4 + dy), (14.5 + dx, 9.6 + dy), (14.5 + dx, 12.4 + dy),
                              (1.5 + dx, 12.4 + dy)]),
                     circle(14.2 + dx, 11.0 + dy, 1.6))
        sole = box(1.2 + dx, 12.0 + dy, 16.4 + dx, 13.8 + dy)
        c.paint(lambda x, y: min(body(x, y), sole(x, y)) - 1.0, OUTLINE)
        c.paint(body, upper)
        c.paint(sole, (246, 246, 246))
        for k in range(3):  # laces across the tongue
            x = 7.0 + dx + 1.8 * k
            c.paint(capsule(x, 7.2 + dy + 0.55 * k, x + 0.9, 6.4 + dy + 0.55 * k, 0.35),
                    (255, 255, 255))
        c.paint(capsule(2.6 + dx, 10.6 + dy, 11.0 + dx, 10.6 + dy, 0.5), (255, 215, 90))

    shoe(3.0, -3.2, (190, 56, 50))
    shoe(0.0, 4.0, (236, 78, 64))
    return c


def wind():
    """Three gusts: pale blue strokes that curl at their ends."""
    c = Canvas(20, 20)
    gusts = []
    for y0, x1, curl in ((4.5, 13.0, 2.2), (10.0, 16.0, 2.6), (15.5, 11.5, 2.0)):
        pts = [(1.5 + (x1 - 1.5) * i / 10, y0) for i in range(11)]
        cx, cy = x1, y0 - curl
        for i in range(1, 15):
            a = math.radians(90 - i * 20)
            r = curl * (1 - i / 22)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        gusts.append(polyline(pts, 0.85))
    c.paint(lambda x, y: min(g(x, y) for g in gusts) - 1.0, (30, 62, 110))
    for g in gusts:
        c.paint(g, lambda x, y: mix((245, 252, 255), (150, 205, 250), x / 18))
    return c


def player():
    """The walker from above: shoulders, dark hair, and a lantern held out in front (top edge)."""
    c = Canvas(10, 14)
    c.paint(lambda x, y: min(capsule(2.2, 3.0, 2.6, 7.5, 1.0)(x, y),
                             capsule(7.8, 3.0, 7.4, 7.5, 1.0)(x, y)) - 0.8, (22, 22, 26))
    c.paint(capsule(2.2, 3.0, 2.6, 7.5, 1.0), (60, 150, 90))  # arms reaching forward
    c.paint(capsule(7.8, 3.0, 7.4, 7.5, 1.0), (60, 150, 90))
    c.outlined(ellipse(5, 9.4, 4.3, 2.8), (70, 170, 100), (22, 22, 26), 0.8)  # shoulders
    c.outlined(circle(5, 8.6, 2.4), (110, 64, 34), (22, 22, 26), 0.7)  # hair
    c.paint(circle(4.4, 8.0, 0.8), (160, 100, 56))
    c.outlined(polygon([(3.0, 0.2), (7.0, 0.2), (6.0, 2.6), (4.0, 2.6)]),
               (255, 230, 110), (22, 22, 26), 0.7)  # lantern
    c.paint(circle(5, 1.2, 0.9), (255, 255, 220))
    return c


def ground(size=128, seed=7):
    """Seamless pale meadow: wrapped value noise plus scattered grass blades and pebbles."""
    rng = random.Random(seed)

    def lattice(cells):
        return [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def noise(grid, x, y):
        cells = len(grid)
        gx, gy = x * cells / size, y * cells / size
        x0, y0 = int(gx), int(gy)
        fx, fy = gx - x0, gy - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        v = lambda i, j: grid[j % cells][i % cells]
        top = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * fx
        bottom = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * fx
        return top + (bottom - top) * fy

    octaves = [(lattice(4), 0.5), (lattice(8), 0.3), (lattice(32), 0.2)]
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            n = sum(noise(g, x, y) * w for g, w in octaves)
            row.append(list(mix((184, 196, 150), (226, 230, 196), n)))
        rows.append(row)

    def dab(x, y, colour, strength):
        x, y = x % size, y % size
        row = rows[y]
        row[x] = list(mix(row[x], colour, strength))

    for _ in range(170):  # grass blades, leaning a little
        x, y, lean = rng.randrange(size), rng.randrange(size), rng.choice((-1, 0, 1))
        for k in range(rng.randint(2, 4)):
            dab(x + (lean if k >= 2 else 0), y - k, (120, 150, 90), 0.55)
    for _ in range(40):  # pebbles
        x, y = rng.randrange(size), rng.randrange(size)
        dab(x, y, (160, 150, 130), 0.6)
        dab(x + 1, y, (238, 234, 220), 0.6)
    return [[tuple(round(v) for v in p) for p in row] for row in rows]


def save_item(name, pixels):
    rows = [[(255, 255, 255, 0) if p is None else p + (255,) for p in row] for row in pixels]
    pngfile.write_rgba(os.path.join(DATA, name), len(rows[0]), len(rows), rows)


def save_masked(name, pixels):
    rows = [[(0, 0, 0) if p is None else p for p in row] for row in pixels]
    pngfile.write_rgb(os.path.join(DATA, name), len(rows[0]), len(rows), rows)


def enlarge(pixels, k, backdrop=(96, 96, 96)):
    out = []
    for row in pixels:
        big = []
        for p in row:
            big.extend([backdrop if p is None else p] * k)
        out.extend([list(big) for _ in range(k)])
    return out


def preview(folder, sprites, ground_pixels):
    os.makedirs(folder, exist_ok=True)
    for name, pixels in sprites.items():
        big = enlarge(pixels, 8)
        pngfile.write_rgb(os.path.join(folder, "big-" + name), len(big[0]), len(big), big)
    # A patch of lit ground with each item multiplied onto it, as the round draws them.
    w, h = 200, 60
    patch = [[ground_pixels[y % 128][x % 128] for x in range(w)] for y in range(h)]
    x0 = 8
    for name in ("horn.png", "clock.png", "light.png", "shoes.png", "wind.png"):
        pixels = sprites[name]
        for y, row in enumerate(pixels):
            for x, p in enumerate(row):
                if p is not None:
                    g = patch[20 + y][x0 + x]
                    patch[20 + y][x0 + x] = tuple(g[i] * p[i] // 255 for i in range(3))
        x0 += 38
    big = enlarge(patch, 4)
    pngfile.write_rgb(os.path.join(folder, "lit-items.png"), len(big[0]), len(big), big)


def main():
    sprites = {
        "horn.png": horn().pixels(),
        "clock.png": clock().pixels(),
        "light.png": light().pixels(),
        "shoes.png": shoes().pixels(),
        "wind.png": wind().pixels(),
        "player.png": player().pixels(),
    }
    bg = ground()
    os.makedirs(DATA, exist_ok=True)
    for name, pixels in sprites.items():
        (save_masked if name == "player.png" else save_item)(name, pixels)
    save_masked("bg.png", bg)
    if "--preview" in sys.argv:
        preview(sys.argv[sys.argv.index("--preview") + 1], sprites, bg)


if __name__ == "__main__":
    main()
