// The images, fonts and fun-fact lines, loaded once at start-up.
#pragma once
#include <string>

#include "platform/font.h"
#include "platform/image.h"
#include "platform/list.h"

class TProgRessources {
public:
    platform::Image gfx_elephant;
    platform::Image gfx_mirror;
    platform::Image gfx_shadow;
    platform::Image gfx_medal;
    platform::Image gfx_cage;
    platform::Image gfx_rabbit;
    platform::Font NormalFont;
    platform::Font MediumFont;
    platform::Font BigFont;
    platform::TList<std::string> FactList;

    void Load();  // after the window is open: the cage is drawn on the back buffer
    void CreateCage();
    void LoadFacts();
};
