#include "mirrorpuzzle/resources.h"

#include <cstdio>

#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/stream.h"
#include "platform/system.h"

namespace {

// Every drawing routine expects its images, so a missing one stops the game here, not later.
platform::Image LoadRequiredImage(const std::string& path) {
    platform::Image image = platform::LoadImage(path);
    if (!image) {
        std::fprintf(stderr, "mirrorpuzzle: cannot load image %s: %s\n", platform::NativePath(path).c_str(),
                     platform::LoadError().c_str());
        platform::Exit(1);
    }
    return image;
}

// A font that cannot be loaded leaves the built-in one in its place, which the player is told.
platform::Font LoadFont(const std::string& path, int pixel_size) {
    platform::Font font = platform::LoadImageFont(path, pixel_size, platform::SMOOTHFONT);
    if (!font) {
        std::fprintf(stderr, "mirrorpuzzle: cannot load font %s at %d pixels: %s; the built-in font stands in\n",
                     platform::NativePath(path).c_str(), pixel_size, platform::LoadError().c_str());
    }
    return font;
}

}  // namespace

void TProgRessources::Load() {
    platform::AutoMidHandle(true);
    gfx_elephant = LoadRequiredImage("gfx\\elephant.png");
    gfx_mirror = LoadRequiredImage("gfx\\mirror.png");
    gfx_shadow = LoadRequiredImage("gfx\\shadow.png");
    gfx_medal = LoadRequiredImage("gfx\\medal.png");
    gfx_rabbit = LoadRequiredImage("gfx\\rabbit.png");
    NormalFont = LoadFont("fonts\\verdana.ttf", 14);
    MediumFont = LoadFont("fonts\\verdana.ttf", 32);
    BigFont = LoadFont("fonts\\verdanab.ttf", 48);
    CreateCage();
    LoadFacts();
    platform::SetColor(255, 255, 255);
    platform::SetClsColor(90, 90, 90);
}

void TProgRessources::CreateCage() {
    gfx_cage = platform::CreateImage(32, 32, 1, platform::DEFAULT_IMAGE_FLAGS | platform::DYNAMICIMAGE);
    platform::SetColor(180, 180, 180);
    platform::DrawRect(0, 0, 32, 4);
    platform::DrawRect(0, 28, 32, 4);
    for (uint8_t x = 0; x <= 32; x += 7) platform::DrawRect(x, 0, 4, 32);
    platform::GrabImage(gfx_cage, 0, 0);  // the black between the bars is masked out
    platform::Cls();
}

void TProgRessources::LoadFacts() {
    FactList.Clear();
    platform::Stream file = platform::ReadStream("data\\facts.txt");
    if (!file) return;
    while (!file->Eof()) FactList.AddLast(file->ReadLine());
    file->Close();
}
