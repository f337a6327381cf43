"""A tiny supersampling rasteriser for the game's sprites.

Shapes are signed distance functions (negative inside). Each sprite is painted back to front on
an empty canvas; at the end a pixel less than 40 % covered stays empty, and every covered pixel
keeps the full colour of its shapes, so a one-bit transparency gives clean edges instead of a
dark fringe.
"""
import math

SUB = 4  # subsamples per pixel along each axis


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rgb = [[[0.0, 0.0, 0.0] for _ in range(width)] for _ in range(height)]
        self.cover = [[0.0] * width for _ in range(height)]

    def paint(self, sdf, colour):
        """colour: an (r, g, b) tuple or a function (x, y) -> (r, g, b)."""
        pick = colour if callable(colour) else (lambda x, y: colour)
        for py in range(self.height):
            for px in range(self.width):
                hits, acc = 0, [0.0, 0.0, 0.0]
                for sy in range(SUB):
                    for sx in range(SUB):
                        x = px + (sx + 0.5) / SUB
                        y = py + (sy + 0.5) / SUB
                        if sdf(x, y) < 0:
                            hits += 1
                            c = pick(x, y)
                            acc[0] += c[0]
                            acc[1] += c[1]
                            acc[2] += c[2]
                if not hits:
                    continue
                part = hits / (SUB * SUB)
                cell = self.rgb[py][px]
                for i in range(3):
                    cell[i] = cell[i] * (1 - part) + acc[i] / hits * part
                self.cover[py][px] = part + self.cover[py][px] * (1 - part)

    def outlined(self, sdf, colour, outline, width=1.0):
        self.paint(lambda x, y: sdf(x, y) - width, outline)
        self.paint(sdf, colour)

    def pixels(self):
        """Rows of (r, g, b), or None where the pixel stays empty."""
        rows = []
        for py in range(self.height):
            row = []
            for px in range(self.width):
                part = self.cover[py][px]
                if part < 0.4:
                    row.append(None)
                    continue
                c = [min(255, max(0, round(v / part))) for v in self.rgb[py][px]]
                if c == [0, 0, 0]:
                    c = [1, 1, 1]  # a drawn pixel must never be masked away
                row.append(tuple(c))
            rows.append(row)
        return rows


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry, angle=0.0):
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def sdf(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * ca + dy * sa, -dx * sa + dy * ca
        k = math.hypot(u / rx, v / ry)
        return (k - 1) * min(rx, ry)
    return sdf


def box(x0, y0, x1, y1):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0)
    return sdf


def segment_distance(x, y, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy or 1)
    t = max(0.0, min(1.0, t))
    return math.hypot(x - x0 - t * dx, y - y0 - t * dy)


def capsule(x0, y0, x1, y1, r):
    return lambda x, y: segment_distance(x, y, x0, y0, x1, y1) - r


def polyline(points, r):
    pairs = list(zip(points, points[1:]))
    return lambda x, y: min(segment_distance(x, y, *a, *b) for a, b in pairs) - r


def polygon(points):
    edges = list(zip(points, points[1:] + points[:1]))

    def sdf(x, y):
        inside = False
        for (x0, y0), (x1, y1) in edges:
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
        d = min(segment_distance(x, y, x0, y0, x1, y1) for (x0, y0), (x1, y1) in edges)
        return -d if inside else d
    return sdf


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(shape, cut):
    return lambda x, y: max(shape(x, y), -cut(x, y))


def intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def bezier(p0, p1, p2, steps):
    out = []
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        out.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
                    u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1], t))
    return out


def tube(samples, radius):
    """A tube along sampled (x, y, t) points whose radius is radius(t)."""
    return lambda x, y: min(math.hypot(x - sx, y - sy) - radius(t) for sx, sy, t in samples)
