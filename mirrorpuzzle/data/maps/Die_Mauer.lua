-- A wall across the room with one opening: go round, not through.
function Die_Mauer_init()
  SetPlayerPosition(150, 384)
  AddAntimatter(300, 200)
  AddAntimatter(300, 600)
  AddAntimatter(500, 384)
  AddAntimatter(750, 600)
  AddAntimatter(750, 200)
  AddObject("wall", 1, 4, 500, 90, 7, 90)
  AddObject("wall", 2, 4, 500, 454, 9, 90)
  AddObject("wall", 3, 4, 620, 400, 8, 0)
  SetGoldTime(1800)
end
