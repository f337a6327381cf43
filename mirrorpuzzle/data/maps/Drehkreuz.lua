-- One turning bar: the outer ring is safe, the two inner particles need a gap.
function Drehkreuz_init()
  SetPlayerPosition(150, 420)
  AddObject("rotor", 1, 7, 512, 420, 7, 1, 45, 0, 0)
  AddAntimatter(332, 420)
  AddAntimatter(512, 240)
  AddAntimatter(692, 420)
  AddAntimatter(512, 600)
  AddAntimatter(512, 490)
  AddAntimatter(512, 350)
  AddObject("sign", 2, 3, 150, 650, 4)
  SetGoldTime(4800)
end
