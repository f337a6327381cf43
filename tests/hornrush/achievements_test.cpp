// The achievement table, the unlock, the tiles and rows with their bevel colours, the popups
// and the achievements screen.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "hornrush/achievements.h"
#include "hornrush/state.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/timer.h"

namespace {

using harness::DrawCall;
using harness::operator+;
using Indices = std::vector<int>;
using Rgb = std::array<int, 3>;

using harness::popups;

// Keeps the calls of one kind in recorded order, so a test can index the first text or the only
// rect without counting the other kinds.
std::vector<DrawCall> only(const std::vector<DrawCall>& record, DrawCall::Kind kind) {
    std::vector<DrawCall> result;
    for (const auto& call : record) {
        if (call.kind == kind) result.push_back(call);
    }
    return result;
}

// Records what body draws, with the window open and the colour white to begin with.
std::vector<DrawCall> recorded(const std::function<void()>& body) {
    // The colour and alpha are set before recording starts, so every body begins from white at
    // full alpha however the previous test left them.
    harness::ensureWindow();
    platform::SetColor(255, 255, 255);
    platform::SetAlpha(1.0f);
    platform::drive::Start({});
    platform::drive::StartRecording();
    body();
    // The record is taken before the drive stops, so it holds exactly the calls made inside body.
    auto record = platform::drive::TakeRecord();
    platform::drive::Stop();
    return record;
}

// Each test starts from a fresh achievement table; tests that loop over cases call SetUp or
// freshTable again themselves, because the fixture runs it only once per test.
class Achievements : public ::testing::Test {
protected:
    void SetUp() override {
        harness::freshTable();
    }
};

// Walks the four rows in order with a running index, so the rows' elements must line up one to one
// with the flat achievements array.
TEST_F(Achievements, TheTableHasFourRowsOfSixInIndexOrder) {
    const std::shared_ptr<na> rows[4] = {achievementRow1, achievementRow2, achievementRow3, achievementRow4};
    for (int r = 0; r < 4; ++r) {
        ASSERT_EQ(rows[r]->Count(), 6) << "row " << r + 1;
        // Row r starts at index r * 6: row 3 (r = 2) holds achievements 12 to 17.
        int i = r * 6;
        for (const auto& achievement : *rows[r]) {
            EXPECT_EQ(achievement, achievements[i]) << i;
            // Each element must point back at the row that holds it, and at start it must have qb
            // 1, sd 0 and zb 0.
            EXPECT_EQ(achievement->ac, rows[r].get()) << i;
            EXPECT_EQ(achievement->qb, 1);
            EXPECT_EQ(achievement->sd, 0);
            EXPECT_EQ(achievement->zb, 0);
            ++i;
        }
    }
    // A sample from every row; line feeds stay in the strings because the tiles split their text
    // at them when drawn.
    struct Text {
        int index;
        const char* text;
    } texts[] = {
        {0, "Sammle ein\nHorn"},       {7, "Verlangsame\ndie Zeit\ndoppelt"},
        {11, "Mache es\nheller -\nfuer nichts"}, {12, "Gehe schneller"},
        {18, "STIRB!"},                {19, "Bringe das\nProgramm zum\nAbsturz"},
        {20, "Es gibt kein\nKontextmenue!"}, {23, "Gewinne das\nSpiel schnell"},
    };
    for (const auto& t : texts) EXPECT_EQ(achievements[t.index]->hb, t.text) << t.index;

    // Four colours per row, compared in the order pc, xb, qc, _a; the bevel test below shows them
    // as the bases of locked tiles, new tiles, achieved tiles and the row background.
    struct Colours {
        Rgb pc, xb, qc, a;
    } colours[] = {
        {{128, 0, 0}, {255, 100, 100}, {245, 10, 10}, {255, 200, 200}},
        {{128, 128, 0}, {255, 255, 100}, {200, 200, 10}, {240, 240, 200}},
        {{0, 128, 0}, {100, 255, 100}, {10, 245, 10}, {200, 255, 200}},
        {{0, 0, 128}, {100, 100, 255}, {50, 50, 245}, {200, 200, 255}},
    };
    // Reads the first three ints of a row's colour field, so an array field can be compared with a
    // whole Rgb at once.
    auto rgb = [](const int* v) { return Rgb{v[0], v[1], v[2]}; };
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r + 1);
        EXPECT_EQ(rgb(rows[r]->pc), colours[r].pc);
        EXPECT_EQ(rgb(rows[r]->xb), colours[r].xb);
        EXPECT_EQ(rgb(rows[r]->qc), colours[r].qc);
        EXPECT_EQ(rgb(rows[r]->_a), colours[r].a);
    }
}

// Two calls on different indices: achievement 5 is expected to get qb 0, sd 1 and zb 250, and the
// popup list to hold 5 then 2 in call order.
TEST_F(Achievements, UnlockingSetsTheFlagsAndQueuesOnePopup) {
    c::g(5);
    c::g(2);
    EXPECT_EQ(achievements[5]->qb, 0);
    EXPECT_EQ(achievements[5]->sd, 1);
    EXPECT_EQ(achievements[5]->zb, 250);
    EXPECT_EQ(popups(), (Indices{5, 2}));

    // Again: nothing changes, not even the new flag or the popup's frames.
    achievements[5]->sd = 0;
    achievements[5]->zb = 17;
    c::g(5);
    EXPECT_EQ(achievements[5]->sd, 0);
    EXPECT_EQ(achievements[5]->zb, 17);
    EXPECT_EQ(popups(), (Indices{5, 2}));
}

// Only difficulty 1 leaves achievement 19 untouched with no popup; -1, 2 and 3 all behave like a
// normal unlock.
TEST_F(Achievements, TheUnlockRefusesOnlyOnDifficulty1) {
    struct Case {
        int difficulty;
        bool unlocks;
    } cases[] = {{1, false}, {-1, true}, {2, true}, {3, true}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.difficulty);
        // The table is made fresh before each case, so an unlock from an earlier case cannot count
        // as one here.
        SetUp();
        difficulty = tc.difficulty;
        c::g(19);
        EXPECT_EQ(achievements[19]->qb == 0, tc.unlocks);
        EXPECT_EQ(achievements[19]->sd == 1, tc.unlocks);
        EXPECT_EQ(popupList.Count(), tc.unlocks ? 1 : 0);
    }
}

// Lines stack from (h x lines) / 2 above the middle, each centred on x without rounding.
TEST_F(Achievements, CentredTextSplitsAtEveryLineFeed) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"STIRB!", {"STIRB!"}},
        {"Verlangsame\ndie Zeit\ndoppelt", {"Verlangsame", "die Zeit", "doppelt"}},
        {"a\n\nbb\n", {"a", "", "bb", ""}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.text);
        // Height and widths are measured inside the recording, with the same window and font the
        // drawing uses.
        int height = 0;
        std::vector<int> widths;
        auto texts = only(recorded([&] {
                              height = platform::TextHeight("");
                              for (const auto& line : tc.lines) widths.push_back(platform::TextWidth(line));
                              // The x of 100.5 has a fraction, so any rounding of the centre would
                              // show in the x check below.
                              drawTextCentered(tc.text, 100.5f, 200.0f);
                          }),
                          DrawCall::Text);
        ASSERT_EQ(texts.size(), tc.lines.size());
        ASSERT_GT(height, 0);
        // The block's half height is computed in int before it becomes a float: with a text height
        // of 15 and three lines, 45 / 2 gives 22, so the top is 178. The last case yields four
        // lines, because the trailing line feed adds an empty last line.
        float top = 200.0f - float(height * int(tc.lines.size()) / 2);
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].text, tc.lines[i]);
            EXPECT_FLOAT_EQ(texts[i].x, 100.5f - widths[i] * 0.5f);
            EXPECT_FLOAT_EQ(texts[i].y, top + float(height) * float(i));
        }
    }
}

TEST_F(Achievements, ALockedTileShowsNoText) {
    auto record = recorded([] {
        // The current colour is set to row 1's locked base before the tile is drawn.
        platform::SetColor(128, 0, 0);
        achievements[0]->h(40, 50);
    });
    EXPECT_TRUE(only(record, DrawCall::Text).empty());
    auto rects = only(record, DrawCall::Rect);
    ASSERT_EQ(rects.size(), 1u);  // the black frame
    EXPECT_EQ(rects[0].x, 40);
    EXPECT_EQ(rects[0].y, 50);
    EXPECT_EQ(rects[0].width, 120);
    EXPECT_EQ(rects[0].height, 80);
    EXPECT_EQ((Rgb{rects[0].r, rects[0].g, rects[0].b}), (Rgb{0, 0, 0}));
    auto quads = only(record, DrawCall::Primitive);
    ASSERT_EQ(quads.size(), 1u);
    // The quad sits 3 pixels inside the 120 x 80 frame at (40, 50): x from 43 to 40 + 120 - 3 =
    // 157, y from 53 to 50 + 80 - 3 = 127.
    EXPECT_EQ(quads[0].points, (std::vector<float>{43, 127, 157, 127, 157, 53, 43, 53}));

    // With qb cleared the same tile is expected to draw its two text lines in black.
    achievements[0]->qb = 0;
    auto texts = only(recorded([] { achievements[0]->h(40, 50); }), DrawCall::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Sammle ein");
    EXPECT_EQ((Rgb{texts[0].r, texts[0].g, texts[0].b}), (Rgb{0, 0, 0}));
    // The first line's centre, x plus half its width, falls on 40 + 120 / 2 = 100.
    EXPECT_FLOAT_EQ(texts[0].x + texts[0].width / 2, 100);  // the tile's middle
}

Rgb pixel(int x, int y) {
    // Reads one pixel from the back buffer and keeps red, green and blue, dropping the fourth
    // value.
    auto rgba = platform::ReadBackBuffer(x, y, 1, 1);
    return {rgba[0], rgba[1], rgba[2]};
}

void expectNear(Rgb actual, Rgb expected, const std::string& where) {
    // Allows up to 3 per channel, so the gradient does not have to land on the exact end colour in
    // the first and last rows.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 3) << where << " channel " << i;
}

// Row 1 with a locked, a new and an achieved tile: each bevel runs from its base + 30 at
// the top to its base - 30 at the bottom, clamped per channel, inside a black frame.
TEST_F(Achievements, RowTilesTakeTheirStateColourAsBevelBase) {
    // Tile 1 gets qb 0 and sd 1, the "new" case; tile 2 gets qb 0 only, the "achieved" case; tile
    // 0 stays locked.
    achievements[1]->qb = 0;
    achievements[1]->sd = 1;
    achievements[2]->qb = 0;
    harness::ensureWindow();
    // Solid blending at full alpha on a cleared buffer means each pixel read below holds only what
    // the row drew.
    platform::SetBlend(platform::Blend::Solid);
    platform::SetAlpha(1.0f);
    platform::Cls();
    // At (0, 0) the case columns 18, 148 and 278 fall in tiles 0, 1 and 2, which sit 130 pixels
    // apart.
    achievementRow1->h(0, 0);
    struct Case {
        const char* name;
        int x;  // a column inside the box, away from its text
        int top, bottom;  // first and last rows inside the frame
        // Worked from row 1's colours: locked 128 + 30 = 158 at the top and 128 - 30 = 98 at the
        // bottom, with 0 - 30 clamped to 0; achieved 245 + 30 = 275 clamped to 255; background 200
        // + 30 = 230 and 200 - 30 = 170.
        Rgb light, dark;
    } cases[] = {
        {"background", 5, 3, 96, {255, 230, 230}, {225, 170, 170}},
        {"locked tile", 18, 13, 86, {158, 30, 30}, {98, 0, 0}},
        {"new tile", 148, 13, 86, {255, 130, 130}, {225, 70, 70}},
        {"achieved tile", 278, 13, 86, {255, 40, 40}, {215, 0, 0}},
    };
    for (const auto& tc : cases) {
        expectNear(pixel(tc.x, tc.top), tc.light, std::string(tc.name) + " top");
        expectNear(pixel(tc.x, tc.bottom), tc.dark, std::string(tc.name) + " bottom");
    }
    expectNear(pixel(11, 50), {0, 0, 0}, "tile frame");
    expectNear(pixel(1, 50), {0, 0, 0}, "row frame");
    expectNear(pixel(789, 50), {0, 0, 0}, "row frame right");
    expectNear(pixel(792, 50), {0, 0, 0}, "outside the row");
    // Near the right edge the background's top colour is still drawn, so the row spans to x 790
    // and its frame ends there.
    expectNear(pixel(786, 3), {255, 230, 230}, "row is 790 wide");
    // drawBevelBox leaves the colour at its base.
    int r, g, b;
    platform::GetColor(r, g, b);
    // The row's last tile, index 5, is locked, so after the row is drawn the colour is row 1's
    // locked base.
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{128, 0, 0}));  // the last tile is locked: its base stays
    platform::SetColor(12, 34, 56);
    // A bevel drawn from a plain colour must leave that same colour current afterwards.
    drawBevelBox(0, 0, 10, 10, 30, 0);
    platform::GetColor(r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{12, 34, 56}));
}

// One popup as the harness reads it back: its position is taken from the frame rect drawn before
// its bevel quad.
struct Popup {
    float x, y, alpha;
    Rgb light;  // the bevel's top colour: the row's new colour + 30
};

// Pairs each quad with the most recent rect, so it relies on each popup drawing its frame rect
// before its quad.
std::vector<Popup> drawnPopups() {
    std::vector<Popup> result;
    auto record = recorded([] { drawAchievementPopups(); });
    float x = 0, y = 0;
    for (const auto& call : record) {
        if (call.kind == DrawCall::Rect) x = call.x, y = call.y;
        if (call.kind == DrawCall::Primitive) result.push_back({x, y, call.alpha, {call.r, call.g, call.b}});
    }
    // Popups that fade must not leave a lowered alpha behind them.
    EXPECT_EQ(platform::GetAlpha(), 1.0f);
    return result;
}

TEST_F(Achievements, EightPopupsFillAColumnOfSevenThenStartTheNext) {
    // The indices cycle through rows 1 to 4 twice, so each popup's colour shows which row it came
    // from.
    for (int i : {0, 6, 12, 18, 1, 7, 13, 19}) c::g(i);
    auto drawn = drawnPopups();
    ASSERT_EQ(drawn.size(), 8u);
    const Rgb row1{255, 130, 130}, row2{255, 255, 130}, row3{130, 255, 130}, row4{130, 130, 255};
    // Seven popups stack upwards in the x 680 column from y 520 in steps of 80, down to y 40; the
    // eighth begins a new column 120 to the left, at y 520. Each colour is the row's new colour
    // plus 30, clamped: row 2 gives 255, 255, 130.
    const Popup expected[] = {
        {680, 520, 1, row1}, {680, 440, 1, row2}, {680, 360, 1, row3}, {680, 280, 1, row4},
        {680, 200, 1, row1}, {680, 120, 1, row2}, {680, 40, 1, row3},  {560, 520, 1, row4},
    };
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].x, expected[i].x);
        EXPECT_EQ(drawn[i].y, expected[i].y);
        EXPECT_EQ(drawn[i].alpha, expected[i].alpha);
        EXPECT_EQ(drawn[i].light, expected[i].light);
    }
    // One draw counts every popup down once, from the 250 it was given at unlock to 249.
    for (const auto& popup : popupList) EXPECT_EQ(popup->zb, 249);
}

TEST_F(Achievements, PopupsFadeOverTheirLast49Frames) {
    c::g(3);
    struct Case {
        int zb;
        float alpha;
    } cases[] = {{250, 1.0f}, {50, 1.0f}, {49, 0.98f}, {25, 0.5f}, {1, 0.02f}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.zb);
        achievements[3]->zb = tc.zb;
        auto drawn = drawnPopups();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_FLOAT_EQ(drawn[0].alpha, tc.alpha);
        // Each draw lowers zb by one; when it goes from 1 to 0 the popup leaves the list in that
        // same draw.
        EXPECT_EQ(achievements[3]->zb, tc.zb - 1);
        if (tc.zb == 1) {
            EXPECT_TRUE(popupList.IsEmpty());
        } else {
            EXPECT_EQ(popupList.Count(), 1);
        }
    }
    // A popup unlocked now lives 250 frames.
    c::g(4);
    int frames = 0;
    while (!popupList.IsEmpty() && frames < 1000) {
        drawnPopups();
        ++frames;
    }
    EXPECT_EQ(frames, 250);
}

TEST_F(Achievements, APopupEndingMidWalkKeepsTheOthersInPlaceUntilTheNextFrame) {
    c::g(0);
    c::g(1);
    c::g(2);
    // The middle of three popups is on its last frame.
    achievements[1]->zb = 1;
    auto drawn = drawnPopups();
    ASSERT_EQ(drawn.size(), 3u);
    // All three are still drawn in their slots during the frame in which the middle one runs out.
    EXPECT_EQ(drawn[0].y, 520);
    EXPECT_EQ(drawn[1].y, 440);
    EXPECT_EQ(drawn[2].y, 360);
    // The expired popup has left the list by the end of the draw, while the others keep their
    // order.
    EXPECT_EQ(popups(), (Indices{0, 2}));
    drawn = drawnPopups();
    ASSERT_EQ(drawn.size(), 2u);
    // On the next frame popup 2 moves up into the freed slot at y 440.
    EXPECT_EQ(drawn[1].y, 440);
}

// The screen: the four rows at y 0, 150, 300 and 450; Escape clears the new flags.
TEST_F(Achievements, TheScreenShowsTheRowsAndEscapeClearsTheNewFlags) {
    harness::ensureWindow();
    // A fresh 60 Hz frame timer is set before the screen runs its frames.
    frameTimer = std::make_unique<platform::TTimer>(60.0f);
    c::g(3);
    c::g(20);
    int result = -1;
    int escapeAfter = -1;
    // Escape is pressed in frame 3; the key state is read again right after the screen returns.
    auto outcome = harness::drive(harness::press(3, platform::KEY_ESCAPE), [&] {
        result = showAchievements();
        escapeAfter = platform::KeyHit(platform::KEY_ESCAPE);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(escapeAfter, 0);  // the hit was consumed by the screen
    // Leaving with Escape clears sd on both unlocked achievements, while qb stays 0, so they
    // remain unlocked.
    EXPECT_EQ(achievements[3]->sd, 0);
    EXPECT_EQ(achievements[20]->sd, 0);
    EXPECT_EQ(achievements[3]->qb, 0);

    auto frame = harness::frameOf(outcome.record, 0);
    std::vector<float> rowTops;
    for (const auto& call : only(frame, DrawCall::Rect)) {
        // Only the row frames are 790 wide; their tops give the rows' y positions.
        if (call.width == 790) rowTops.push_back(call.y);
    }
    EXPECT_EQ(rowTops, (std::vector<float>{0, 150, 300, 450}));
    // One frame rect per row plus one per tile: 4 + 4 x 6 = 28.
    EXPECT_EQ(only(frame, DrawCall::Rect).size(), 4u + 24u);
    EXPECT_EQ(only(frame, DrawCall::Text).size(), 4u);  // two lines of each unlocked tile
}

// The close request is read before the Escape, so one in the same frame wins over it.
TEST_F(Achievements, ClosingTheWindowOnTheScreenKeepsTheNewFlags) {
    harness::ensureWindow();
    const struct {
        const char* what;
        std::vector<harness::Event> script;
    } cases[] = {
        {"close", harness::closeRequest(2)},
        {"close and Escape", harness::closeRequest(2) + harness::press(2, platform::KEY_ESCAPE)},
    };
    for (const auto& entry : cases) {
        // Each case starts from a fresh table, because the fixture set up only once for the whole
        // loop.
        harness::freshTable();
        frameTimer = std::make_unique<platform::TTimer>(60.0f);
        c::g(3);
        int result = -1;
        harness::drive(entry.script, [&] { result = showAchievements(); });
        // A close returns 0 instead of the Escape's 1 and leaves the new flag set.
        EXPECT_EQ(result, 0) << entry.what;
        EXPECT_EQ(achievements[3]->sd, 1) << entry.what;
    }
}

}  // namespace
