// The 24 achievements, their four rows, the unlock with its popup and the achievements screen.
#pragma once
#include <memory>
#include <string>

#include "platform/bank.h"
#include "platform/list.h"

class na;

// One achievement.
class c {
public:
    static constexpr int gb = 24;        // number of achievements
    static constexpr float jb = 120.0f;  // tile width
    static constexpr float ib = 80.0f;   // tile height
    static constexpr float rb = 10.0f;   // margin and gap

    int qb = 1;          // 1 = locked; the only stored field
    int sd = 0;          // 1 = unlocked since the screen was last left with Escape
    na* ac = nullptr;    // its row (not owned)
    std::string hb;      // tile text, lines separated by '\n'
    int zb = 0;          // frames its popup stays

    int h(float x, float y);  // the tile, based on the current colour

    // Makes achievement index with this text, appends it to row, stores it in achievements.
    static void f(int index, const std::string& text, na& row);
    // The unlock: nothing on difficulty 1 or when already unlocked; else a popup.
    static void g(int index);
    static void wh(const platform::TBank& bank);  // locked flags from bytes 0-2 (progress.cpp)
    static void li(platform::TBank& bank);        // locked flags into bytes 0-2 (progress.cpp)
};

// One row of achievements, in index order, with its four colours.
class na : public platform::TList<std::shared_ptr<c>> {
public:
    int pc[3] = {0, 0, 0};  // locked tile
    int xb[3] = {0, 0, 0};  // new tile and popups
    int qc[3] = {0, 0, 0};  // achieved tile
    int _a[3] = {0, 0, 0};  // row background

    int h(float x, float y);
    void _c(int r1, int g1, int b1, int r2, int g2, int b2, int r3, int g3, int b3, int r4, int g4,
            int b4);
};

void createAchievements();
void drawBevelBox(float x, float y, float width, float height, int shade, int border);
void drawTextCentered(const std::string& text, float x, float y);
void setColorFromArray(const int rgb[3]);
void drawAchievementRows();  // what the achievements screen draws in each frame
int showAchievements();  // 1 when left with Escape, 0 on a window-close request
void drawAchievementPopups();
