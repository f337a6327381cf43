-- A bar of n mirrors gliding to and fro between two points, easing at both ends.
-- Tags: x1, y1, x2, y2 (the bar's middle at both ends), n, angle (of the bar),
-- period (ms for there and back), delay (ms into the cycle at the start),
-- t0 (clock at the start, written by init).
function slider_place(id, x1, y1, x2, y2, n, angle, s, add)
  local x, y = x1 + (x2 - x1) * s, y1 + (y2 - y1) * s
  local cx, cy = math.cos(math.rad(angle)), math.sin(math.rad(angle))
  for i = 0, n - 1 do
    local d = (i - (n - 1) / 2) * 32
    if add then
      AddSegment(id, i, x + cx * d, y + cy * d, angle)
    else
      UpdateSegment(id, i, x + cx * d, y + cy * d, angle)
    end
  end
end

function slider_at(period, t)
  return (1 - math.cos((t % period) / period * 2 * math.pi)) / 2
end

function slider_init(id, x1, y1, x2, y2, n, angle, period, delay, t0)
  t0 = GetMilliseconds()
  UpdateObject(id, x1, y1, x2, y2, n, angle, period, delay, t0)
  slider_place(id, x1, y1, x2, y2, n, angle, slider_at(period, delay), true)
  SetObjectUpdate(id, 1)
end

function slider_update(id, x1, y1, x2, y2, n, angle, period, delay, t0)
  local t = GetMilliseconds() - t0 + delay
  slider_place(id, x1, y1, x2, y2, n, angle, slider_at(period, t), false)
end
