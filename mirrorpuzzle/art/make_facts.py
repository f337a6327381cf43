#!/usr/bin/env python3
"""Writes ../data/data/facts.txt: one fun fact a line, ISO 8859-1, LF line ends."""
import os

FACTS = [
    # Elefanten
    "Elefanten sind die größten Landtiere.",
    "Elefantenbullen wiegen oft sechs Tonnen.",
    "Ein Rüssel hat Zehntausende Muskeln.",
    "Elefanten tragen ihre Jungen 22 Monate aus.",
    "Ein Elefantenbaby wiegt etwa 100 kg.",
    "Elefanten hören Töne, die für uns zu tief sind.",
    "Elefanten spüren Beben mit den Füßen.",
    "Stoßzähne sind lange Schneidezähne.",
    "Große Ohren kühlen Afrikanische Elefanten.",
    "Elefanten erkennen sich selbst im Spiegel.",
    "Ein Elefant trinkt bis zu 150 Liter am Tag.",
    "Wilde Elefanten schlafen 2 Stunden am Tag.",
    "Eine alte Leitkuh führt die Elefantenherde.",
    "Elefanten können nicht springen.",
    "Elefanten schnorcheln mit dem Rüssel.",
    "Asiatische Elefanten haben kleinere Ohren.",
    # Kaninchen und Hasen
    "Kaninchen drehen ihre Ohren unabhängig.",
    "Kaninchenzähne wachsen ein Leben lang.",
    "Kaninchen sehen fast ringsherum.",
    "Kaninchen sind keine Nagetiere.",
    "Kaninchen kommen nackt und blind zur Welt.",
    "Junge Hasen kommen mit Fell zur Welt.",
    "Ein Feldhase rennt bis zu 70 km/h schnell.",
    "Kaninchen können sich nicht übergeben.",
    "Kaninchen geben Wärme über die Ohren ab.",
    "Vor Freude springen Kaninchen mit Drehung.",
    "Wildkaninchen wohnen unter der Erde.",
    "Rekord-Kaninchen springen drei Meter weit.",
    # Spiegel
    "Die ersten Spiegel waren polierter Obsidian.",
    "Spiegel vertauschen vorne und hinten.",
    "Auf dem Mond stehen Spiegel für Laser.",
    "Newton baute 1668 ein Spiegelteleskop.",
    "Einfallswinkel gleich Ausfallswinkel!",
    "Ein Hohlspiegel kann Sonnenlicht bündeln.",
    "Justus von Liebig versilberte Glas mit Chemie.",
    "Neuschnee wirft bis 90 % des Lichts zurück.",
    # Licht
    "Sonnenlicht braucht gut acht Minuten zu uns.",
    "Licht schafft fast 300.000 km pro Sekunde.",
    "Mondlicht braucht 1,3 Sekunden zu uns.",
    "Weißes Licht enthält alle Regenbogenfarben.",
    "Regenbögen entstehen in Wassertropfen.",
    "Der Himmel ist blau, weil Luft Blau streut.",
    "In Glas ist Licht ein Drittel langsamer.",
    "Glühwürmchen leuchten fast ohne Wärme.",
    # Antimaterie
    "Das Antiteilchen des Elektrons: das Positron.",
    "Carl Anderson entdeckte 1932 das Positron.",
    "Paul Dirac sagte die Antimaterie voraus.",
    "Antimaterie und Materie vernichten sich.",
    "Am CERN wird Antiwasserstoff eingefangen.",
    "Bananen setzen ein wenig Antimaterie frei.",
    "In Gewittern entsteht manchmal Antimaterie.",
    "PET-Scanner nutzen Positronen.",
]

if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "data", "facts.txt")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="latin-1", newline="\n") as f:
        for fact in FACTS:
            f.write(fact + "\n")
