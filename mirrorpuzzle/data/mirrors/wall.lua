-- A straight wall of n mirrors laid end to end.
-- Tags: x, y (where the wall starts), n, angle (degrees; 0 runs right, 90 runs down).
function wall_init(id, x, y, n, angle)
  local cx, cy = math.cos(math.rad(angle)), math.sin(math.rad(angle))
  for i = 0, n - 1 do
    local d = 16 + 32 * i
    AddSegment(id, i, x + cx * d, y + cy * d, angle)
  end
end
