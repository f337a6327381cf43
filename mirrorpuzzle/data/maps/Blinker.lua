-- Three walls come and go in turn: cross each while it is gone.
function Blinker_init()
  SetPlayerPosition(150, 384)
  AddObject("blinker", 1, 8, 300, 0, 24, 90, 1200, 1200, 0, 0)
  AddObject("blinker", 2, 8, 500, 0, 24, 90, 1200, 1200, 1700, 0)
  AddObject("blinker", 3, 8, 700, 0, 24, 90, 1200, 1200, 1300, 0)
  AddAntimatter(400, 200)
  AddAntimatter(400, 600)
  AddAntimatter(600, 384)
  AddAntimatter(850, 200)
  AddAntimatter(850, 600)
  AddObject("sign", 4, 3, 150, 600, 7)
  SetGoldTime(2800)
end
