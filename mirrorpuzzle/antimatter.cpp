/*
 * One collectible particle: Init places it, Update advances a 45-step animation counter, Render
 * draws a blue nucleus and two red electrons whose places on their ellipses come from that
 * counter, and RenderShadow draws its shadow at part alpha.
 */
#include "mirrorpuzzle/antimatter.h"

#include "mirrorpuzzle/game.h"
#include "mirrorpuzzle/toint.h"
#include "platform/degrees.h"
#include "platform/draw.h"
#include "platform/image.h"

void TAntimatter::Init(int x, int y) { Position.Init(static_cast<float>(x), static_cast<float>(y)); }

// Frame wraps from 44 back to 0, so the angle 8 * Frame that Render uses repeats every 45 updates.
void TAntimatter::Update() { Frame = (Frame + 1) % 45; }

void TAntimatter::Render() {
    const double X = Position.X, Y = Position.Y;
    const double a = static_cast<float>(8 * Frame);
    const double c = platform::Cos(a), s = platform::Sin(a);

    platform::SetColor(0, 0, 255);
    platform::DrawOval(static_cast<float>(X - 4), static_cast<float>(Y - 2), 4, 4);
    platform::DrawOval(static_cast<float>(X - 1), static_cast<float>(Y - 2), 4, 4);

    // At Frame 0 (c = 1, s = 0) this electron's oval starts at (X + 7, Y - 1) and the second one's
    // at (X - 11, Y - 1).
    int ex = TruncToInt(X - 1 + 8 * c + 6 * s);
    int ey = TruncToInt(Y - 1 + 10 * s);
    platform::SetColor(255, 0, 0);
    platform::DrawOval(ex, ey, 2, 2);
    platform::SetColor(255, 100, 255);
    platform::Plot(ex, ey);

    ex = TruncToInt(X - 1 - 10 * c);
    ey = TruncToInt(Y - 1 - 6 * s);
    platform::SetColor(255, 0, 0);
    platform::DrawOval(ex, ey, 2, 2);
    platform::SetColor(255, 100, 255);
    platform::Plot(ex, ey);

    // White is restored so that later drawing is not tinted.
    platform::SetColor(255, 255, 255);
}

void TAntimatter::RenderShadow() {
    const platform::Image& shadow = Game->Ressources->gfx_shadow;
    platform::SetAlpha(0.4f);
    platform::DrawImage(shadow, Position.X - 1, Position.Y + 4);
    platform::DrawImage(shadow, Position.X + 2, Position.Y + 4);
    // Alpha goes back to full so that later images draw opaque.
    platform::SetAlpha(1);
}
