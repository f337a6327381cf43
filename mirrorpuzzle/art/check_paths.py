#!/usr/bin/env python3
"""Replays the pointer paths of tests/mirrorpuzzle/fixtures/content/paths.txt against the maps.

A design tool: it runs the real map and kind scripts through liblua5.1 (ctypes) with the
game's frame order, cage time, pick-up and mirror-contact rules, and prints for each path
whether it finishes, its time against the gold time and its closest approach to a mirror.
Usage: check_paths.py [map name filter]
       check_paths.py --draw "map name" frame,frame,... picture.png
"""
import ctypes
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
PATHS = os.path.join(HERE, "..", "..", "tests", "mirrorpuzzle", "fixtures", "content", "paths.txt")
PERIOD = 16
CAGE_FRAMES = 33  # the first frame in which the player moves after a load
GLOBALS = -10002

lua = ctypes.CDLL("liblua5.1.so.0")
lua.luaL_newstate.restype = ctypes.c_void_p
lua.luaL_checknumber.restype = ctypes.c_double
lua.luaL_checknumber.argtypes = [ctypes.c_void_p, ctypes.c_int]
lua.luaL_checklstring.restype = ctypes.c_char_p
lua.luaL_checklstring.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p]
lua.lua_tolstring.restype = ctypes.c_char_p
lua.lua_tolstring.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p]
lua.lua_pushnumber.argtypes = [ctypes.c_void_p, ctypes.c_double]
lua.lua_gettop.argtypes = [ctypes.c_void_p]
lua.lua_settop.argtypes = [ctypes.c_void_p, ctypes.c_int]
lua.lua_getfield.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p]
lua.lua_setfield.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p]
lua.lua_pcall.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int]
lua.luaL_loadfile.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
lua.luaL_openlibs.argtypes = [ctypes.c_void_p]
CFUNC = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)
lua.lua_pushcclosure.argtypes = [ctypes.c_void_p, CFUNC, ctypes.c_int]


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def sind(a):
    return math.sin(math.radians(a))


def cosd(a):
    return math.cos(math.radians(a))


def lines_intersect(x1, y1, x2, y2, x3, y3, x4, y4):
    if x1 == x2 and x3 == x4 and x1 == x3:
        return min(y1, y2) <= max(y3, y4) and max(y1, y2) >= min(y3, y4)
    if x1 == x2 and y3 == y4:
        return min(x3, x4) <= x1 <= max(x3, x4) and min(y1, y2) <= y3 <= max(y1, y2)
    if x3 == x4 and y1 == y2:
        return min(x1, x2) <= x3 <= max(x1, x2) and min(y3, y4) <= y1 <= max(y3, y4)
    if x1 == x2:
        x1 = f32(x1 + f32(0.1))
    if x3 == x4:
        x3 = f32(x3 + f32(0.1))
    m1 = (y1 - y2) / (x1 - x2)
    m2 = (y3 - y4) / (x3 - x4)
    b1 = y1 - m1 * x1
    b2 = y3 - m2 * x3
    if m1 == m2:
        m1 = m1 + f32(0.0001)
    xi = f32((b2 - b1) / (m1 - m2))
    yi = f32(b1 + m1 * xi)
    return (f32(abs(xi - x1)) <= abs(x1 - x2) and f32(abs(xi - x2)) <= abs(x1 - x2)
            and f32(abs(yi - y1)) <= abs(y1 - y2) and f32(abs(yi - y2)) <= abs(y1 - y2)
            and f32(abs(xi - x3)) <= abs(x3 - x4) and f32(abs(xi - x4)) <= abs(x3 - x4)
            and f32(abs(yi - y3)) <= abs(y3 - y4) and f32(abs(yi - y4)) <= abs(y3 - y4))


def line_hits_circle(x, y, dx, dy, cx, cy, r):
    if dx > 0:
        if cx + r < x or cx - r > x + dx:
            return False
    elif cx - r > x or cx + r < x + dx:
        return False
    if dy > 0:
        if cy + r < y or cy - r > y + dy:
            return False
    elif cy - r > y or cy + r < y + dy:
        return False
    a = dx * dx + dy * dy
    b = 2 * dx * (x - cx) + 2 * dy * (y - cy)
    c = cx * cx + cy * cy + x * x + y * y - 2 * (x * cx + y * cy) - r * r
    return b * b - 4 * a * c > 0


def point_segment_distance(px, py, s):
    (ax, ay), (bx, by) = s["p1"], s["p2"]
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(ax + t * dx - px, ay + t * dy - py)


class Game:
    """The map being played, its player and the script functions acting on them."""

    def __init__(self):
        self.L = lua.luaL_newstate()
        lua.luaL_openlibs(self.L)
        self.keep = []
        for name in ("AddAntimatter", "SetPlayerPosition", "AddObject", "AddSegment",
                     "UpdateObject", "UpdateSegment", "GetSegInfo", "SetObjectUpdate",
                     "GetPlayerX", "GetPlayerY", "SetGoldTime", "AddSprite", "UpdateSprite",
                     "AddTextSprite", "SetObjectVisibility", "GetObjectTags",
                     "GetMilliseconds", "output"):
            fn = CFUNC(getattr(self, "s_" + name))
            self.keep.append(fn)
            lua.lua_pushcclosure(self.L, fn, 0)
            lua.lua_setfield(self.L, GLOBALS, name.encode())
        self.errors = []

    # argument rules
    def i(self, n):
        return int(round(lua.luaL_checknumber(self.L, n)))

    def f(self, n):
        return f32(lua.luaL_checknumber(self.L, n))

    def s(self, n):
        return lua.luaL_checklstring(self.L, n, None).decode("latin-1")

    def ret(self, v):
        lua.lua_pushnumber(self.L, float(v))
        return 1

    def obj(self, oid):
        return next((o for o in self.objects if o["id"] == oid), None)

    def seg(self, o, sid):
        return next((s for s in o["segs"] if s["id"] == sid), None) if o else None

    # entries into Lua
    def run_file(self, path):
        top = lua.lua_gettop(self.L)
        if lua.luaL_loadfile(self.L, path.encode()) == 0:
            if lua.lua_pcall(self.L, 0, 0, 0) != 0:
                self.errors.append(lua.lua_tolstring(self.L, -1, None).decode("latin-1"))
        else:
            self.errors.append(lua.lua_tolstring(self.L, -1, None).decode("latin-1"))
        lua.lua_settop(self.L, top)

    def call(self, name, args):
        top = lua.lua_gettop(self.L)
        lua.lua_getfield(self.L, GLOBALS, name.encode())
        for a in args:
            lua.lua_pushnumber(self.L, float(a))
        if lua.lua_pcall(self.L, len(args), 0, 0) != 0:
            self.errors.append(name + ": " + lua.lua_tolstring(self.L, -1, None).decode("latin-1"))
        lua.lua_settop(self.L, top)

    # the script functions
    def s_AddAntimatter(self, L):
        x, y = self.i(1), self.i(2)
        self.antimatter.append([float(x), float(y), False])
        return 0

    def s_SetPlayerPosition(self, L):
        x, y = self.i(1), self.i(2)
        self.pos = self.old = (float(x), float(y))
        self.pointer = (x, y)
        return 0

    def s_AddObject(self, L):
        o = {"id": 0, "name": "", "segs": [], "tags": [], "upd": 0, "vis": 1}
        self.objects.append(o)
        o["name"] = self.s(1)
        o["id"] = self.i(2)
        n = max(0, self.i(3))
        o["tags"] = [0] * n
        for k in range(n):
            o["tags"][k] = self.i(k + 4)
        self.run_file(os.path.join(DATA, "mirrors", o["name"] + ".lua"))
        self.call(o["name"] + "_init", [o["id"]] + o["tags"])
        return 0

    def place(self, s, x, y, rot):
        s["mp"], s["rot"] = (float(x), float(y)), rot
        c, si = cosd(rot), sind(rot)
        s["p1"] = (f32(x + c * 16), f32(y + si * 16))
        s["p2"] = (f32(x + c * -16), f32(y + si * -16))

    def s_AddSegment(self, L):
        oid, sid, x, y, rot = self.i(1), self.i(2), self.i(3), self.i(4), self.f(5)
        o = self.obj(oid)
        if o:
            s = {"id": sid}
            self.place(s, x, y, rot)
            o["segs"].append(s)
        return 0

    def s_UpdateObject(self, L):
        o = self.obj(self.i(1))
        if o:
            for k in range(len(o["tags"])):
                o["tags"][k] = self.i(k + 2)
        return 0

    def s_UpdateSegment(self, L):
        oid, sid, x, y, rot = self.i(1), self.i(2), self.i(3), self.i(4), self.f(5)
        s = self.seg(self.obj(oid), sid)
        if s:
            self.place(s, x, y, rot)
        return 0

    def s_GetSegInfo(self, L):
        oid, sid, what = self.i(1), self.i(2), self.i(3)
        s = self.seg(self.obj(oid), sid)
        if not s or what not in (0, 1, 2):
            return self.ret(0)
        return self.ret(int((s["mp"][0], s["mp"][1], s["rot"])[what]))

    def s_SetObjectUpdate(self, L):
        oid, flag = self.i(1), self.i(2)
        o = self.obj(oid)
        if o:
            o["upd"] = flag & 255
        return 0

    def s_GetPlayerX(self, L):
        return self.ret(self.pos[0])

    def s_GetPlayerY(self, L):
        return self.ret(self.pos[1])

    def s_SetGoldTime(self, L):
        self.gold = self.i(1)
        return 0

    def s_AddSprite(self, L):
        self.i(1), self.i(2), self.s(3), self.i(4), self.i(5), self.f(6)
        return 0

    s_UpdateSprite = s_AddSprite

    def s_AddTextSprite(self, L):
        self.i(1), self.i(2), self.s(3), self.i(4), self.i(5), self.f(6)
        return 0

    def s_SetObjectVisibility(self, L):
        oid, flag = self.i(1), self.i(2)
        o = self.obj(oid)
        if o:
            o["vis"] = flag & 255
        return 0

    def s_GetObjectTags(self, L):
        o = self.obj(self.i(1))
        k = self.i(2)
        return self.ret(o["tags"][k] if o and 0 <= k < len(o["tags"]) else 0)

    def s_GetMilliseconds(self, L):
        return self.ret(self.ms)

    def s_output(self, L):
        print("  output:", self.s(1))
        return 0

    # a map
    def load(self, name, ms):
        self.name = name.replace(" ", "_")
        self.ms, self.load_ms = ms, ms
        self.caged, self.start, self.curr, self.gold = True, -1, 0, 0
        self.antimatter, self.objects = [], []
        self.pos = self.old = (0.0, 0.0)
        self.pointer = (0, 0)
        self.run_file(os.path.join(DATA, "maps", self.name + ".lua"))
        self.call(self.name + "_init", [])

    def player_update(self, mx, my):
        self.old, self.pos = self.pos, (float(mx), float(my))
        if self.pos != self.old and self.start == -1:
            self.start = self.ms
        if not self.antimatter:
            return "done"
        ox, oy = int(self.old[0]), int(self.old[1])
        for a in self.antimatter:
            near = math.hypot(a[0] - mx, a[1] - my) <= 28
            swept = line_hits_circle(ox, oy, mx - ox, my - oy, a[0], a[1], 16)
            if near or swept:
                a[2] = True
        for o in self.objects:
            if o["vis"] != 1:
                continue
            for s in o["segs"]:
                (p1x, p1y), (p2x, p2y) = s["p1"], s["p2"]
                if (lines_intersect(ox - 10, oy, mx - 10, my, p1x, p1y, p2x, p2y)
                        or lines_intersect(ox + 10, oy, mx + 10, my, p1x, p1y, p2x, p2y)
                        or lines_intersect(ox, oy - 10, mx, my - 10, p1x, p1y, p2x, p2y)
                        or lines_intersect(ox, oy + 10, mx, my + 10, p1x, p1y, p2x, p2y)
                        or line_hits_circle(p1x, p1y, p2x - p1x, p2y - p1y, mx, my, 16)):
                    return "dead (%s %d seg %d)" % (o["name"], o["id"], s["id"])
        return None

    def map_update(self):
        if self.ms > self.load_ms + 500 and self.caged:
            self.caged = False
            self.pointer = (int(self.pos[0]), int(self.pos[1]))
        for o in self.objects:
            if o["upd"] == 1:
                self.call(o["name"] + "_update", [o["id"]] + o["tags"])
        self.antimatter = [a for a in self.antimatter if not a[2]]
        if self.start != -1:
            self.curr = self.ms - self.start

    def clearance(self, mx, my):
        d = [point_segment_distance(mx, my, s) for o in self.objects if o["vis"] == 1 for s in o["segs"]]
        return min(d) if d else 999.0


def expand(start, steps):
    """Pointer positions, one per frame from the first free frame on."""
    out, (x, y) = [], start
    for step in steps:
        if step[0] in ("wait", "wait?"):
            out += [(x, y)] * (step[1] if step[0] == "wait" else 0)
            continue
        tx, ty, n = step
        for k in range(1, n + 1):
            out.append((math.floor(x + (tx - x) * k / n + 0.5), math.floor(y + (ty - y) * k / n + 0.5)))
        x, y = tx, ty
    return out


def play(name, steps, load_ms=100000):
    g = Game()
    g.load(name, load_ms)
    path = expand((int(g.pos[0]), int(g.pos[1])), steps)
    closest = 999.0
    for j in range(1, CAGE_FRAMES + len(path) + 2):
        g.ms = load_ms + PERIOD * j
        if j >= CAGE_FRAMES:
            g.pointer = path[min(j - CAGE_FRAMES, len(path) - 1)]
        if not g.caged:
            closest = min(closest, g.clearance(*g.pointer))
            outcome = g.player_update(*g.pointer)
            if outcome:
                return outcome, g, closest, j
        g.map_update()
    return "unfinished (%d left)" % len(g.antimatter), g, closest, j


def solve(name, steps):
    """Replaces each "wait?" by the shortest wait that survives up to the next "wait?"."""
    steps = list(steps)
    for k, step in enumerate(steps):
        if step != ("wait?",):
            continue
        end = next((m for m in range(k + 1, len(steps)) if steps[m] == ("wait?",)), len(steps))
        seen = {}
        for w in range(0, 400):
            outcome, g, closest, frame = play(name, steps[:k] + [("wait", w)] + steps[k + 1:end])
            if not outcome.startswith("dead"):
                steps[k] = ("wait", w)
                break
            seen.setdefault(outcome, (w, frame - CAGE_FRAMES, g.pointer))
        else:
            for outcome, (w, frame, pointer) in seen.items():
                print("  wait %d: %s at frame %d, %s" % (w, outcome, frame, pointer))
            raise SystemExit("no wait found at step %d" % k)
    return steps


def read_paths(path=PATHS):
    paths, current = [], None
    for line in open(path, encoding="latin-1"):
        line = line.split("#")[0].strip()
        if not line:
            continue
        words = line.split()
        if words[0] == "map":
            pack, name, kind = line[4:].split("|")
            current = (pack, name, kind, [])
            paths.append(current)
        elif words[0] == "wait?":
            current[3].append(("wait?",))
        elif words[0] == "wait":
            current[3].append(("wait", int(words[1])))
        else:
            current[3].append(tuple(int(w) for w in words))
    return paths


def draw(name, frames, out):
    """Writes a picture of the map: the mirrors at each of the given frames after the cage
    opens (later frames brighter), the antimatter, the start and the fast path."""
    from make_art import write_png
    W, H = 1024, 768
    img = [[(90, 90, 90, 255)] * W for _ in range(H)]

    def dot(x, y, c):
        x, y = int(x), int(y)
        if 0 <= x < W and 0 <= y < H:
            img[y][x] = c

    def line(a, b, c):
        n = int(max(abs(b[0] - a[0]), abs(b[1] - a[1]))) + 1
        for k in range(n + 1):
            dot(a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n, c)

    steps = next((p[3] for p in read_paths() if p[1] == name and p[2] == "fast"), [])
    g = Game()
    g.load(name, 100000)
    start = (int(g.pos[0]), int(g.pos[1]))
    for a in g.antimatter:
        for k in range(12):
            line((a[0] - 5, a[1] - 5 + k), (a[0] + 5, a[1] - 5 + k), (60, 60, 255, 255))
    path = expand(start, steps)
    for p, q in zip([start] + path, path):
        line(p, q, (255, 220, 0, 255))
    for k in range(-6, 7):
        line((start[0] - 6, start[1] + k), (start[0] + 6, start[1] + k), (255, 255, 255, 255))
    last = max(frames)
    for j in range(1, CAGE_FRAMES + last + 1):
        g.ms = 100000 + PERIOD * j
        g.map_update()
        if j - CAGE_FRAMES in frames:
            shade = 120 + int(135 * (frames.index(j - CAGE_FRAMES) + 1) / len(frames))
            for o in g.objects:
                if o["vis"] == 1:
                    for s in o["segs"]:
                        line(s["p1"], s["p2"], (shade, 255, 255, 255) if len(frames) == 1 else (shade, shade, 255, 255))
    write_png(out, W, H, img)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--draw":
        draw(sys.argv[2], [int(f) for f in sys.argv[3].split(",")], sys.argv[4])
        sys.exit(0)
    if len(sys.argv) > 1 and sys.argv[1] == "--solve":
        steps = next(p[3] for p in read_paths() if p[1] == sys.argv[2] and p[2] == "fast")
        trial = solve(sys.argv[2], steps)
        block = ["wait %d" % st[1] if st[0] == "wait" else "%d %d %d" % st
                 for st in trial if st != ("wait", 0)]
        lines = open(PATHS, encoding="latin-1").read().split("\n")
        head = next(k for k, l in enumerate(lines) if l.startswith("map ") and l.split("|")[1] == sys.argv[2]
                    and l.strip().endswith("|fast"))
        tail = next((k for k in range(head + 1, len(lines)) if not lines[k].strip()), len(lines))
        lines[head + 1:tail] = block
        open(PATHS, "w", encoding="latin-1").write("\n".join(lines))
        print("\n".join(block))
        sys.exit(0)
    only = sys.argv[1] if len(sys.argv) > 1 else None
    for pack, name, kind, steps in read_paths():
        if only and only not in name:
            continue
        outcome, g, closest, frame = play(name, steps)
        finished = outcome == "done"
        verdict = "ok" if finished and (kind == "slow" or g.curr < g.gold) else "FAIL"
        if not finished:
            outcome += " frame %d at %s" % (frame - CAGE_FRAMES, g.pointer)
        print("%-4s %-16s %-22s %-4s %-34s time %5d gold %5d  closest %5.1f" % (
            verdict, pack, name, kind, outcome, g.curr, g.gold, closest))
        for e in g.errors:
            print("     lua:", e)
