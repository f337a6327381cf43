-- A door of n mirrors on a hinge: it stays shut, swings open, stays open, swings shut.
-- Tags: x, y (the hinge), n, angle (of the shut door), swing (degrees it turns to open,
-- signed), shut (ms), open (ms), delay (ms into the cycle at the start), t0 (written by init).
local SWING_MS = 400

function gate_angle(angle, swing, shut, open, t)
  local cycle = shut + open + 2 * SWING_MS
  t = t % cycle
  local f
  if t < shut then
    f = 0
  elseif t < shut + SWING_MS then
    f = (t - shut) / SWING_MS
  elseif t < shut + SWING_MS + open then
    f = 1
  else
    f = 1 - (t - shut - SWING_MS - open) / SWING_MS
  end
  return angle + swing * (1 - math.cos(f * math.pi)) / 2
end

function gate_place(id, x, y, n, a, add)
  local cx, cy = math.cos(math.rad(a)), math.sin(math.rad(a))
  for i = 0, n - 1 do
    local d = 16 + 32 * i
    if add then
      AddSegment(id, i, x + cx * d, y + cy * d, a)
    else
      UpdateSegment(id, i, x + cx * d, y + cy * d, a)
    end
  end
end

function gate_init(id, x, y, n, angle, swing, shut, open, delay, t0)
  t0 = GetMilliseconds()
  UpdateObject(id, x, y, n, angle, swing, shut, open, delay, t0)
  gate_place(id, x, y, n, gate_angle(angle, swing, shut, open, delay), true)
  AddSprite(id, 0, "gfx/pivot.png", x, y, 0)
  SetObjectUpdate(id, 1)
end

function gate_update(id, x, y, n, angle, swing, shut, open, delay, t0)
  local t = GetMilliseconds() - t0 + delay
  gate_place(id, x, y, n, gate_angle(angle, swing, shut, open, t), false)
end
