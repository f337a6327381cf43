-- A sign with a short hint. Tags: x, y (its middle), hint (number in the table below).
SIGN_HINTS = {
  "Sammle alle Antimaterie ein!",
  "Spiegel nicht ber\252hren!",
  "R: neu starten",
  "Es dreht sich...",
  "Warte auf die L\252cke.",
  "Tore gehen auf und zu.",
  "Was blinkt, kommt wieder.",
  "Nicht stehen bleiben!",
  "Hopp, hopp!",
  "Der Fuchs schl\228ft nie.",
  "Gute Reise!",
  "Mit Ruhe geht es auch.",
}

function sign_init(id, x, y, hint)
  AddTextSprite(id, 0, SIGN_HINTS[hint] or "", x, y, 0)
end
