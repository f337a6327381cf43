// Frame times of many rotated, alpha-blended 16 x 16 images drawn through the platform,
// against the same quads sent by a bare OpenGL loop, in one run and one window.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/atlas.h"
#include "platform/clock.h"
#include "platform/degrees.h"
#include "platform/batch.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/image.h"

namespace {
using namespace platform;

struct Sprite {
    float x, y, angle;
};

Image MakeBall() {
    // Alpha falls from full at the centre to none at radius 8; the corner texel (0, 0) lies about
    // 10.6 from the centre, so d is about 1.33 and its alpha clamps to 0.
    Image image = CreateImage(16, 16, 1, FILTEREDIMAGE);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            float d = std::hypot(x - 7.5f, y - 7.5f) / 8.0f;
            uint8_t a = uint8_t(std::clamp(1.0f - d, 0.0f, 1.0f) * 255);
            // The four bytes go into the pixel in memory order: red, then green from x, blue from
            // y and alpha; x * 16 is at most 240, so each fits a byte.
            uint8_t px[4] = {255, uint8_t(x * 16), uint8_t(y * 16), a};
            std::copy(px, px + 4, reinterpret_cast<uint8_t*>(&image->frames[0][y * 16 + x]));
        }
    }
    // The pixels were written straight into the frame, so marking frame 0 dirty has them uploaded
    // before the ball is next drawn.
    platform::atlas::MarkDirty(*image, 0);
    MidHandleImage(image);
    return image;
}

// The bare loop's own copy of the ball, sampled as the platform samples it.
unsigned BareTexture(const TImage& ball) {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ball.width, ball.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 ball.frames[0].data());
    return texture;
}

std::vector<Sprite> Scatter(int count) {
    std::vector<Sprite> sprites(count);
    // Positions lie inside the 800 x 600 window; main seeds the generator with 1 first, so every
    // run scatters the same sprites.
    for (Sprite& s : sprites) s = {float(Rnd(0, 800)), float(Rnd(0, 600)), float(Rnd(0, 360))};
    return sprites;
}

void DrawPlatform(const Image& ball, const std::vector<Sprite>& sprites) {
    SetBlend(Blend::Alpha);
    for (const Sprite& s : sprites) {
        SetRotation(s.angle);
        DrawImage(ball, s.x, s.y);
    }
    // Rotation goes back to 0 so that later drawing is upright, and the flush sends the batched
    // quads inside the timed span.
    SetRotation(0);
    draw::Flush();
}

void DrawBare(unsigned texture, const std::vector<Sprite>& sprites) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    glColor4ub(255, 255, 255, 255);
    for (const Sprite& s : sprites) {
        // The same rotation the platform applies: the corner (8, -8) at 90 degrees, with c = 0 and
        // n = 1, lands at (s.x + 8, s.y + 8).
        float c = float(Cos(s.angle)), n = float(Sin(s.angle));
        const float corner[4][2] = {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            glTexCoord2f(uv[i][0], uv[i][1]);
            glVertex2f(s.x + corner[i][0] * c - corner[i][1] * n, s.y + corner[i][0] * n + corner[i][1] * c);
        }
    }
    glEnd();
    draw::ResetGLState();  // the platform's idea of OpenGL's state is stale now
}

template <class Draw>
double FrameMs(Draw draw) {
    Cls();
    draw::Flush();  // the clear, outside the timed drawing
    // Finishing the clear first keeps it out of the time; the second glFinish makes the time
    // include all of the drawing.
    glFinish();
    auto start = std::chrono::steady_clock::now();
    draw();
    glFinish();
    auto end = std::chrono::steady_clock::now();
    Flip(false);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // With an even count this takes the upper middle value, so four values give index 2; frames is
    // at least 1, so v is never empty.
    return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    // A missing argument gives 15 frames, and a count below 1, or text that atoi reads as 0, gives
    // 1.
    int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    SetAppTitle("platform benchmark");
    if (!Graphics(800, 600)) return 1;
    SeedRnd(1);
    Image ball = MakeBall();
    unsigned texture = BareTexture(*ball);
    std::printf("%8s %14s %14s %8s\n", "images", "platform ms", "bare GL ms", "ratio");
    for (int count : {1000, 10000}) {
        std::vector<Sprite> sprites = Scatter(count);
        std::vector<double> platform_ms, bare_ms;
        // One untimed frame of each kind runs before measuring, so the first timed frames do not
        // carry any setup cost.
        FrameMs([&] { DrawPlatform(ball, sprites); });  // warm-up
        FrameMs([&] { DrawBare(texture, sprites); });
        for (int i = 0; i < frames; ++i) {  // interleaved, so both see the same machine load
            platform_ms.push_back(FrameMs([&] { DrawPlatform(ball, sprites); }));
            bare_ms.push_back(FrameMs([&] { DrawBare(texture, sprites); }));
        }
        double p = Median(platform_ms), b = Median(bare_ms);
        // A ratio above 1 means the platform took longer than the bare loop.
        std::printf("%8d %14.2f %14.2f %8.3f\n", count, p, b, p / b);
    }
    return 0;
}
