-- Three walls, each with a door that swings open for a moment.
function Tore_init()
  SetPlayerPosition(150, 368)
  for i, x in ipairs({300, 550, 800}) do
    AddObject("wall", i, 4, x, 0, 10, 90)
    AddObject("wall", 10 + i, 4, x, 416, 11, 90)
  end
  AddObject("gate", 21, 9, 300, 320, 3, 90, -90, 1400, 1000, 0, 0)
  AddObject("gate", 22, 9, 550, 320, 3, 90, -90, 1400, 1000, 2400, 0)
  AddObject("gate", 23, 9, 800, 320, 3, 90, -90, 1400, 1000, 2100, 0)
  AddAntimatter(150, 200)
  AddAntimatter(425, 200)
  AddAntimatter(425, 600)
  AddAntimatter(675, 368)
  AddAntimatter(920, 200)
  AddAntimatter(920, 600)
  AddObject("sign", 30, 3, 150, 560, 6)
  SetGoldTime(3500)
end
