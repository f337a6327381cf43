/*
 * Builds 24 achievements in four rows of six, unlocks them with a fading popup, and draws the rows
 * and the popups. createAchievements must run before anything else here, because it makes the
 * rows, gives them their colours, and fills both the rows and the achievements table. An unlock
 * clears qb, sets sd and queues the achievement on popupList. drawAchievementPopups counts its zb
 * down each frame and drops it at zero, and leaving showAchievements with Escape clears sd
 * everywhere.
 */
#include "hornrush/achievements.h"

#include <algorithm>
#include <vector>

#include "hornrush/frame.h"
#include "hornrush/state.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/system.h"

namespace {

// One text per achievement in index order; index / 6 in createAchievements puts texts 0-5 in the
// first row, 6-11 in the second, and so on.
const char* const kTexts[c::gb] = {
    "Sammle ein\nHorn",
    "Sammle zwei\nHoerner",
    "Sammle drei\nHoerner",
    "Sammle schnell\nzwei Hoerner",
    "Sammle schnell\ndrei Hoerner",
    "Verfehle ein\nHorn knapp",
    "Verlangsame\ndie Zeit",
    "Verlangsame\ndie Zeit\ndoppelt",
    "Sammle ein\nlangsames Horn",
    "Mache es\nheller",
    "Mache es\nnoch heller",
    "Mache es\nheller -\nfuer nichts",
    "Gehe schneller",
    "Gehe noch\nschneller",
    "Hoere den\nDoppler-Effekt",
    "Draenge das\nWasser zurueck",
    "Draenge das\nWasser weg",
    "Gewinne\nwertvolle Zeit",
    "STIRB!",
    "Bringe das\nProgramm zum\nAbsturz",
    "Es gibt kein\nKontextmenue!",
    "Versuche\nzu entkommen",
    "Gewinne das\nSpiel",
    "Gewinne das\nSpiel schnell",
};

// The distance from one tile's left edge to the next is a tile width plus one gap.
constexpr float kTileStep = c::jb + c::rb;     // 130
constexpr float kRowHeight = c::ib + 2 * c::rb;  // 100

// The result always has at least one line: an empty text gives one empty line, a trailing newline
// adds an empty last line, and "a\nb" gives "a" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char ch : text) {
        if (ch == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += ch;
        }
    }
    return lines;
}

}  // namespace

void c::f(int index, const std::string& text, na& row) {
    auto achievement = std::make_shared<c>();
    achievement->hb = text;
    achievement->ac = &row;
    row.AddLast(achievement);
    achievements.at(index) = achievement;
}

// A new unlock gives its popup 250 frames, the last 50 of which fade out in drawAchievementPopups;
// because qb stays 0, later calls never queue it again.
void c::g(int index) {
    if (difficulty == 1) return;
    const auto& achievement = achievements.at(index);
    if (achievement->qb == 0) return;
    achievement->qb = 0;
    achievement->sd = 1;
    achievement->zb = 250;
    popupList.AddLast(achievement);
}

// The box takes the colour the caller set. The text is black and centred on the tile, at (x + 60,
// y + 40) for a 120 by 80 tile.
int c::h(float x, float y) {
    drawBevelBox(x, y, jb, ib, 30, 3);
    if (qb != 0) return 0;  // locked tiles show no text
    platform::SetColor(0, 0, 0);
    drawTextCentered(hb, x + jb / 2, y + ib / 2);
    return 0;
}

void na::_c(int r1, int g1, int b1, int r2, int g2, int b2, int r3, int g3, int b3, int r4, int g4,
            int b4) {
    pc[0] = r1, pc[1] = g1, pc[2] = b1;
    xb[0] = r2, xb[1] = g2, xb[2] = b2;
    qc[0] = r3, qc[1] = g3, qc[2] = b3;
    _a[0] = r4, _a[1] = g4, _a[2] = b4;
}

// The background spans Count tiles plus one closing margin: six tiles give 6 * 130 + 10 = 790
// pixels wide. Each tile's colour is chosen in order: locked first, then new, else achieved.
int na::h(float x, float y) {
    setColorFromArray(_a);
    drawBevelBox(x, y, kTileStep * static_cast<float>(Count()) + c::rb, kRowHeight, 30, 3);
    float tileX = x + c::rb;
    float tileY = y + c::rb;
    for (const auto& achievement : *this) {
        if (achievement->qb != 0) {
            setColorFromArray(pc);
        } else if (achievement->sd != 0) {
            setColorFromArray(xb);
        } else {
            setColorFromArray(qc);
        }
        achievement->h(tileX, tileY);
        tileX += kTileStep;
    }
    return 0;
}

void createAchievements() {
    achievementRow1 = std::make_shared<na>();
    achievementRow2 = std::make_shared<na>();
    achievementRow3 = std::make_shared<na>();
    achievementRow4 = std::make_shared<na>();
    achievementRow1->_c(128, 0, 0, 255, 100, 100, 245, 10, 10, 255, 200, 200);
    achievementRow2->_c(128, 128, 0, 255, 255, 100, 200, 200, 10, 240, 240, 200);
    achievementRow3->_c(0, 128, 0, 100, 255, 100, 10, 245, 10, 200, 255, 200);
    achievementRow4->_c(0, 0, 128, 100, 100, 255, 50, 50, 245, 200, 200, 255);
    na* rows[4] = {achievementRow1.get(), achievementRow2.get(), achievementRow3.get(),
                   achievementRow4.get()};
    // With gb at 24, i / 6 runs 0 to 3, giving one row for each six indices.
    for (int i = 0; i < c::gb; ++i) c::f(i, kTexts[i], *rows[i / 6]);
}

// Light and dark shades are derived from the current colour and clamped to 0-255, so base 128 with
// shade 30 gives 158 and 98. A nonzero border draws a black rectangle and shrinks the quad by
// border on every side. The quad is dark along y + height and light along y, and the base colour
// is set again at the end so callers keep drawing in it.
void drawBevelBox(float x, float y, float width, float height, int shade, int border) {
    int base[3];
    platform::GetColor(base[0], base[1], base[2]);
    int light[3], dark[3];
    for (int i = 0; i < 3; ++i) {
        light[i] = std::min(base[i] + shade, 255);
        dark[i] = std::max(base[i] - shade, 0);
    }
    if (border != 0) {
        platform::SetColor(0, 0, 0);
        platform::DrawRect(x, y, width, height);
        x += border;
        y += border;
        width -= 2 * border;
        height -= 2 * border;
    }
    platform::BeginPrimitive(platform::Primitive::Quads);
    setColorFromArray(dark);
    platform::Vertex(x, y + height);
    platform::Vertex(x + width, y + height);
    setColorFromArray(light);
    platform::Vertex(x + width, y);
    platform::Vertex(x, y);
    platform::EndPrimitive();
    setColorFromArray(base);
}

// Each line steps down by the TextHeight of the whole text. The block starts half the total height
// above y, in integer arithmetic, so three lines of 12 start 18 above y. Each line is centred on
// x.
void drawTextCentered(const std::string& text, float x, float y) {
    const std::vector<std::string> lines = splitLines(text);
    const int lineHeight = platform::TextHeight(text);
    float top = y - static_cast<float>(lineHeight * static_cast<int>(lines.size()) / 2);
    for (const auto& line : lines) {
        platform::DrawText(line, x - platform::TextWidth(line) * 0.5f, top);
        top += lineHeight;
    }
}

void setColorFromArray(const int rgb[3]) { platform::SetColor(rgb[0], rgb[1], rgb[2]); }

void drawAchievementRows() {
    achievementRow1->h(0, 0);
    achievementRow2->h(0, 150);
    achievementRow3->h(0, 300);
    achievementRow4->h(0, 450);
}

int showAchievements() {
    for (;;) {
        showFrame(drawAchievementRows);
        platform::GCCollect();
        if (platform::AppTerminate()) return 0;  // the new flags stay
        if (platform::KeyHit(platform::KEY_ESCAPE)) break;
    }
    // Escape marks every new tile as seen, so the next visit draws it in the achieved colour.
    for (const auto& achievement : achievements) {
        if (achievement) achievement->sd = 0;
    }
    return 1;
}

// Popups stack upwards from (680, 520), one tile height apart; when y reaches 0, the stack
// restarts at 520 one tile width further left. Alpha is zb / 50 in the last 50 frames, for example
// 0.5 at zb 25.
void drawAchievementPopups() {
    float x = 680.0f;
    float y = 520.0f;
    for (const auto& entry : popupList) {
        std::shared_ptr<c> achievement = entry;  // survives its own removal below
        setColorFromArray(achievement->ac->xb);
        platform::SetAlpha(achievement->zb < 50 ? achievement->zb / 50.0f : 1.0f);
        achievement->h(x, y);
        achievement->zb -= 1;
        if (achievement->zb <= 0) popupList.Remove(achievement);
        y -= c::ib;
        if (y <= 0.0f) {
            y = 520.0f;
            x -= c::jb;
        }
    }
    platform::SetAlpha(1.0f);
}
