/*
 * Builds a TAntimatter with Init and drives it through Render, Update or RenderShadow. It then
 * compares the draw calls that harness::TestGame records between two Record calls, or the Frame
 * and Position fields afterwards. Render and RenderShadow must also leave the colour white and the
 * alpha at 1, so later drawing is not tinted.
 */
#include "mirrorpuzzle/antimatter.h"

#include <gtest/gtest.h>

#include "harness.h"
#include "platform/draw.h"

namespace {

using harness::DrawCall;

struct Point {
    int x, y;
};

TEST(Antimatter, AtomDrawnWithElectronsOnWholePixels) {
    harness::TestGame game;
    game.Init();
    struct Case {
        int x, y, frame;
        Point e1, e2;
    };
    // Both (100, 100) and (0, 0) are shown at frame 44, so their electrons differ by the shift of
    // the atom and by truncation: an electron at -2 near the origin sits at 97, not 98, near (100,
    // 100).
    const std::vector<Case> cases = {
        {100, 100, 0, {107, 99}, {89, 99}},   {100, 100, 5, {108, 105}, {91, 95}},
        {100, 100, 11, {105, 108}, {98, 93}}, {100, 100, 22, {91, 99}, {108, 98}},
        {100, 100, 34, {93, 89}, {98, 104}},  {100, 100, 44, {106, 97}, {89, 99}},
        // -0.16 truncates to 0, not to -1
        {0, 0, 44, {6, -2}, {-10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        TAntimatter atom;
        atom.Init(c.x, c.y);
        atom.Frame = c.frame;
        // The first Record drains the calls made so far, so the second returns only what Render
        // sends.
        game.Record();
        atom.Render();
        std::vector<DrawCall> calls = game.Record();
        ASSERT_EQ(calls.size(), 6u);
        struct Want {
            DrawCall::Kind kind;
            float x, y, w, h;
            int r, g, b;
        };
        // The nucleus is two 4 x 4 blue ovals 3 pixels apart, with corners (96, 98) and (99, 98)
        // for an atom at (100, 100); each electron is a 2 x 2 red oval with one point plotted on
        // its corner.
        const Want want[] = {
            {DrawCall::Oval, c.x - 4.f, c.y - 2.f, 4, 4, 0, 0, 255},
            {DrawCall::Oval, c.x - 1.f, c.y - 2.f, 4, 4, 0, 0, 255},
            {DrawCall::Oval, float(c.e1.x), float(c.e1.y), 2, 2, 255, 0, 0},
            {DrawCall::Plot, float(c.e1.x), float(c.e1.y), 1, 1, 255, 100, 255},
            {DrawCall::Oval, float(c.e2.x), float(c.e2.y), 2, 2, 255, 0, 0},
            {DrawCall::Plot, float(c.e2.x), float(c.e2.y), 1, 1, 255, 100, 255},
        };
        for (size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE("call " + std::to_string(i));
            EXPECT_EQ(calls[i].kind, want[i].kind);
            EXPECT_EQ(calls[i].x, want[i].x);
            EXPECT_EQ(calls[i].y, want[i].y);
            // A plotted point's width and height are not part of the expectation, so only ovals
            // have their size checked.
            if (want[i].kind == DrawCall::Oval) {
                EXPECT_EQ(calls[i].width, want[i].w);
                EXPECT_EQ(calls[i].height, want[i].h);
            }
            EXPECT_EQ(calls[i].r, want[i].r);
            EXPECT_EQ(calls[i].g, want[i].g);
            EXPECT_EQ(calls[i].b, want[i].b);
        }
        int r, g, b;
        platform::GetColor(r, g, b);
        EXPECT_EQ(r + g + b, 3 * 255) << "the colour is left white";
    }
}

TEST(Antimatter, FrameRunsToFortyFourAndWraps) {
    TAntimatter atom;
    atom.Init(10, 20);
    EXPECT_EQ(atom.Frame, 0);
    EXPECT_EQ(atom.Del, 0);
    // Frame goes up by one per Update from 0 to 44, and the next call wraps it to 0 without moving
    // the atom.
    for (int step = 1; step <= 44; ++step) {
        atom.Update();
        ASSERT_EQ(atom.Frame, step);
    }
    atom.Update();
    EXPECT_EQ(atom.Frame, 0);
    EXPECT_EQ(atom.Position.X, 10);
    EXPECT_EQ(atom.Position.Y, 20);
}

TEST(Antimatter, ShadowIsTwoStampsAtAlphaPointFour) {
    harness::TestGame game;
    game.Init();
    TAntimatter atom;
    atom.Init(200, 50);
    game.Record();
    atom.RenderShadow();
    std::vector<DrawCall> calls = game.Record();
    ASSERT_EQ(calls.size(), 2u);
    for (const DrawCall& call : calls) {
        EXPECT_EQ(call.kind, DrawCall::Image);
        EXPECT_EQ(call.image, Game->Ressources->gfx_shadow.get());
        EXPECT_FLOAT_EQ(call.alpha, 0.4f);
        EXPECT_EQ(call.y, 54);
    }
    // The stamps sit 1 pixel left and 2 pixels right of the atom's x and 4 below its y, so (200,
    // 50) gives x 199 and 202 at y 54.
    EXPECT_EQ(calls[0].x, 199);
    EXPECT_EQ(calls[1].x, 202);
    EXPECT_EQ(platform::GetAlpha(), 1.0f);
}

}  // namespace
