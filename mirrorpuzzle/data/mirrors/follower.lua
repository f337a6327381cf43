-- A single mirror that creeps after the player, held broadside to it.
-- Tags: x, y (start; init turns them into hundredths of a pixel), speed (pixels a second),
-- last (clock of the previous step, written by the script).
function follower_angle(x, y)
  return math.deg(math.atan2(GetPlayerY() - y, GetPlayerX() - x)) + 90
end

function follower_init(id, x, y, speed, last)
  UpdateObject(id, x * 100, y * 100, speed, GetMilliseconds())
  AddSegment(id, 0, x, y, follower_angle(x, y))
  SetObjectUpdate(id, 1)
end

function follower_update(id, x100, y100, speed, last)
  local now = GetMilliseconds()
  local x, y = x100 / 100, y100 / 100
  local dx, dy = GetPlayerX() - x, GetPlayerY() - y
  local dist = math.sqrt(dx * dx + dy * dy)
  local step = math.min(dist, speed * (now - last) / 1000)
  if dist > 0 then
    x, y = x + dx / dist * step, y + dy / dist * step
  end
  UpdateObject(id, x * 100, y * 100, speed, now)
  UpdateSegment(id, 0, x, y, follower_angle(x, y))
end
