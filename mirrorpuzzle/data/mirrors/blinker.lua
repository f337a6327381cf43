-- A wall of n mirrors that is there for a while and gone for a while, over and over.
-- Tags: x, y (where the wall starts), n, angle, on (ms shown), off (ms hidden),
-- delay (ms into the cycle at the start), t0 (clock at the start, written by init).
function blinker_shown(on, off, t)
  return t % (on + off) < on
end

function blinker_init(id, x, y, n, angle, on, off, delay, t0)
  t0 = GetMilliseconds()
  UpdateObject(id, x, y, n, angle, on, off, delay, t0)
  local cx, cy = math.cos(math.rad(angle)), math.sin(math.rad(angle))
  for i = 0, n - 1 do
    local d = 16 + 32 * i
    AddSegment(id, i, x + cx * d, y + cy * d, angle)
  end
  SetObjectVisibility(id, blinker_shown(on, off, delay) and 1 or 0)
  SetObjectUpdate(id, 1)
end

function blinker_update(id, x, y, n, angle, on, off, delay, t0)
  local t = GetMilliseconds() - t0 + delay
  SetObjectVisibility(id, blinker_shown(on, off, t) and 1 or 0)
end
