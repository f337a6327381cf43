-- A rod of n mirrors hanging from a pivot and swinging to both sides.
-- Tags: x, y (the pivot), n, amplitude (degrees to each side), period (ms for a full swing
-- there and back), delay (ms into the swing at the start), t0 (clock at the start, written by init).
function pendulum_place(id, x, y, n, swing, add)
  local a = 90 + swing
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

function pendulum_swing(amplitude, period, t)
  return amplitude * math.sin((t % period) / period * 2 * math.pi)
end

function pendulum_init(id, x, y, n, amplitude, period, delay, t0)
  t0 = GetMilliseconds()
  UpdateObject(id, x, y, n, amplitude, period, delay, t0)
  pendulum_place(id, x, y, n, pendulum_swing(amplitude, period, delay), true)
  AddSprite(id, 0, "gfx/pivot.png", x, y, 0)
  SetObjectUpdate(id, 1)
end

function pendulum_update(id, x, y, n, amplitude, period, delay, t0)
  local t = GetMilliseconds() - t0 + delay
  pendulum_place(id, x, y, n, pendulum_swing(amplitude, period, t), false)
end
