-- The first map: three particles in the open, walls far away.
function Erste_Schritte_init()
  SetPlayerPosition(200, 400)
  AddAntimatter(420, 400)
  AddAntimatter(620, 300)
  AddAntimatter(820, 440)
  AddObject("wall", 1, 4, 280, 160, 16, 0)
  AddObject("wall", 2, 4, 280, 640, 16, 0)
  AddObject("sign", 3, 3, 512, 560, 1)
  SetGoldTime(1500)
end
