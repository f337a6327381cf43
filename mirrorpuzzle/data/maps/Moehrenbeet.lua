-- Rows of beds: zigzag down the furrows between them.
function Moehrenbeet_init()
  SetPlayerPosition(100, 150)
  for row = 0, 3 do
    local y = 230 + row * 130
    local x = (row % 2 == 0) and 60 or 220
    AddObject("wall", 1 + row * 2, 4, x, y, 9, 0)
    AddObject("wall", 2 + row * 2, 4, x + 448, y, 9, 0)
  end
  AddAntimatter(390, 165)
  AddAntimatter(800, 165)
  AddAntimatter(480, 230)
  AddAntimatter(300, 295)
  AddAntimatter(700, 295)
  AddAntimatter(640, 360)
  AddAntimatter(400, 425)
  AddAntimatter(820, 425)
  AddAntimatter(480, 490)
  AddAntimatter(250, 555)
  AddAntimatter(750, 555)
  AddAntimatter(640, 620)
  AddAntimatter(500, 690)
  SetGoldTime(2700)
end
