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
        std::fprintf(stderr, "mirrorpuzzle: cannot load image %s\n", platform::NativePath(path).c_str());
        platform::Exit(1);
    }
    return image;
}

}  // namespace

void TProgRessources::Load() {
    platform::AutoMidHandle(true);
    gfx_elephant = LoadRequiredImage("gfx\\elephant.png");
    gfx_mirror = LoadRequiredImage("gfx\\mirror.png");
    gfx_shadow = LoadRequiredImage("gfx\\shadow.png");
    gfx_medal = LoadRequiredImage("gfx\\medal.png");
    gfx_rabbit = LoadRequiredImage("gfx\\rabbit.png");
    NormalFont = platform::LoadImageFont("fonts\\verdana.ttf", 14, platform::SMOOTHFONT);
    MediumFont = platform::LoadImageFont("fonts\\verdana.ttf", 32, platform::SMOOTHFONT);
    BigFont = platform::LoadImageFont("fonts\\verdanab.ttf", 48, platform::SMOOTHFONT);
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
