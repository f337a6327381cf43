-- A bar of n mirrors turning about its middle; with arms 2 a cross of two such bars.
-- Tags: x, y (the middle), n, arms, speed (degrees a second, negative turns the other way),
-- angle (at the start), t0 (clock at the start, written by init).
function rotor_place(id, x, y, n, arms, angle, add)
  local k = 0
  for arm = 0, arms - 1 do
    local a = angle + arm * 180 / arms
    local cx, cy = math.cos(math.rad(a)), math.sin(math.rad(a))
    for i = 0, n - 1 do
      local d = (i - (n - 1) / 2) * 32
      if add then
        AddSegment(id, k, x + cx * d, y + cy * d, a)
      else
        UpdateSegment(id, k, x + cx * d, y + cy * d, a)
      end
      k = k + 1
    end
  end
end

function rotor_init(id, x, y, n, arms, speed, angle, t0)
  t0 = GetMilliseconds()
  UpdateObject(id, x, y, n, arms, speed, angle, t0)
  rotor_place(id, x, y, n, arms, angle, true)
  AddSprite(id, 0, "gfx/pivot.png", x, y, 0)
  SetObjectUpdate(id, 1)
end

function rotor_update(id, x, y, n, arms, speed, angle, t0)
  local a = (angle + speed * (GetMilliseconds() - t0) / 1000) % 360
  rotor_place(id, x, y, n, arms, a, false)
end
