// A whole round won under the test drive: the player walks to the three horns, the victory
// text shows and fades, and Escape leaves the round as a win that the menu rewards.
//
// The program seeds its random generator from the clock, which the drive starts at a chosen
// value, so a run repeats exactly. A first run stops in the round's first frames to read the
// horns from itemList; the second run replays the same start with a walk planned to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "hornrush/achievements.h"
#include "hornrush/horn.h"
#include "hornrush/items.h"
#include "hornrush/state.h"
#include "hornrush/water.h"
#include "platform/input.h"
#include "platform/system.h"

namespace {

using harness::DrawCall;
using harness::Event;
using harness::operator+;

const std::string kVictoryText = "Sieg. Druecke [Esc] zum Beenden";
constexpr int kClickFrame = 3;      // the click on "mittel" (difficulty 2)
constexpr int kMenuX = 450, kMenuY = 5;
constexpr double kStep = 1.2;       // pixels per frame at the start speed
constexpr int kQuarterTurn = 25;    // frames of Left or Right: 25 x 3.6 degrees
constexpr double kMaxWaterGrowth = 0.0003;  // per frame on difficulty 2, the upper bound

// The whole program with "--quiet", under the drive with its clock starting at startMs.
harness::Outcome runGame(std::vector<Event> script, int startMs, int maxFrames) {
    restoreStartValues();
    return harness::runProgram(std::move(script), {"hornrush", "--quiet"}, maxFrames, startMs);
}

struct Point {
    double x, y;
};

struct Layout {
    std::vector<Point> horns;
    std::vector<Point> avoid;  // clocks and shoes: they change the speed of walking and turning
};

// Starts a round and stops it in its first frames, while itemList still holds the items.
Layout readLayout(int startMs) {
    harness::Outcome probe = runGame(harness::click(kClickFrame, kMenuX, kMenuY), startMs, kClickFrame + 2);
    EXPECT_TRUE(probe.timedOut) << probe.standardError;
    Layout layout;
    for (const std::shared_ptr<ga>& item : itemList) {
        const Point at{item->b, item->a};
        if (dynamic_cast<u*>(item.get())) layout.horns.push_back(at);
        if (dynamic_cast<cg*>(item.get()) || dynamic_cast<eg*>(item.get())) layout.avoid.push_back(at);
    }
    return layout;
}

bool inWaterAt(double x, double y, double level) {
    waterLevel = 0;
    addWater(float(level));
    return isInWater(float(x), float(y)) != 0;
}

// Walks in round frames (frame 0 is the round's first) along the axes only, where turning and
// stepping are exact: heading 90 x quarter, 0 facing down the window.
struct Walk {
    double x = 0, y = 0;
    int quarter = 0;
    int frame = 0;
    std::vector<std::array<int, 3>> holds;  // first frame, frame after the last, key
    std::vector<std::optional<int>> collectedAt;
    bool failed = false;

    void hold(int key, int frames) {
        holds.push_back({frame, frame + frames, key});
        frame += frames;
    }

    // Clear of clocks and shoes, and dry at the highest water level that frame can have.
    bool safe(double px, double py, int atFrame, const Layout& layout) const {
        for (const Point& p : layout.avoid) {
            if (std::abs(p.x - px) < 11.5 && std::abs(p.y - py) < 11.5) return false;
        }
        return !inWaterAt(px, py, kMaxWaterGrowth * (atFrame + 1));
    }

    void face(int direction, const Layout& layout) {
        const int turn = ((direction - quarter) % 4 + 4) % 4;
        if (turn == 0) return;
        if (turn == 3) {
            hold(platform::KEY_RIGHT, kQuarterTurn);
            quarter -= 1;
        } else {
            hold(platform::KEY_LEFT, kQuarterTurn * turn);
            quarter += turn;
        }
        if (!safe(x, y, frame, layout)) failed = true;
    }

    // Moves along one axis towards value, stopping short rather than stepping past it.
    void go(bool alongX, double value, const Layout& layout) {
        if (failed) return;
        const double distance = value - (alongX ? x : y);
        const int steps = int(std::abs(distance) / kStep);
        if (steps == 0) return;
        face(alongX ? (distance > 0 ? 1 : 3) : (distance > 0 ? 0 : 2), layout);
        const double step = distance > 0 ? kStep : -kStep;
        for (int i = 0; i < steps && !failed; ++i) {
            (alongX ? x : y) += step;
            const int now = frame + i;
            if (!safe(x, y, now, layout)) failed = true;
            for (size_t h = 0; h < layout.horns.size(); ++h) {
                const Point& horn = layout.horns[h];
                if (!collectedAt[h] && std::abs(horn.x - x) < 10 && std::abs(horn.y - y) < 10) {
                    collectedAt[h] = now;
                    if (inWaterAt(horn.x, horn.y, kMaxWaterGrowth * (now + 1))) failed = true;
                }
            }
        }
        hold(platform::KEY_UP, steps);
    }
};

// Routes from the walk's position to a point: one axis then the other, or a detour of d
// pixels to pass a clock or shoes.
std::vector<Walk> routesTo(const Walk& from, Point to, const Layout& layout) {
    std::vector<Walk> routes;
    auto route = [&](std::vector<std::pair<bool, double>> legs) {
        Walk w = from;
        for (auto [alongX, value] : legs) {
            if (value < 0 || value > (alongX ? 799 : 599)) return;
            w.go(alongX, value, layout);
        }
        if (!w.failed) routes.push_back(w);
    };
    route({{true, to.x}, {false, to.y}});
    route({{false, to.y}, {true, to.x}});
    for (double d : {15.0, -15.0, 30.0, -30.0, 45.0, -45.0}) {
        route({{false, from.y + d}, {true, to.x}, {false, to.y}});
        route({{true, from.x + d}, {false, to.y}, {true, to.x}});
    }
    return routes;
}

// The quickest walk that collects every horn without touching a clock, shoes or the water.
std::optional<Walk> planWalk(const Layout& layout) {
    std::optional<Walk> best;
    std::vector<int> order = {0, 1, 2};
    do {
        Walk walk;
        walk.collectedAt.resize(layout.horns.size());
        bool ok = true;
        for (int h : order) {
            if (walk.collectedAt[h]) continue;  // picked up on the way to another
            std::vector<Walk> routes = routesTo(walk, layout.horns[h], layout);
            auto quickest = std::min_element(routes.begin(), routes.end(),
                                             [](const Walk& a, const Walk& b) { return a.frame < b.frame; });
            if (quickest == routes.end() || !quickest->collectedAt[h]) {
                ok = false;
                break;
            }
            walk = *quickest;
        }
        if (ok && (!best || walk.frame < best->frame)) best = walk;
    } while (std::next_permutation(order.begin(), order.end()));
    return best;
}

int lastCollection(const Walk& walk) {
    int last = 0;
    for (const auto& at : walk.collectedAt) last = std::max(last, *at);
    return last;
}

class Victory : public ::testing::Test {
protected:
    harness::GameFolder folder;
};

TEST_F(Victory, ThreeHornsShowTheVictoryTextAndEscapeWins) {
    // Some layouts cannot be won by walking along the axes (a horn too close to the rising
    // water, clocks or shoes in every way); the next start time gives another layout.
    int startMs = 0;
    Layout layout;
    std::optional<Walk> walk;
    for (int attempt = 0; attempt < 40 && !walk; ++attempt) {
        startMs = 100000 + 7919 * attempt;
        layout = readLayout(startMs);
        ASSERT_EQ(layout.horns.size(), 3u) << "itemList after spawnItems";
        walk = planWalk(layout);
        if (walk && lastCollection(*walk) > 900) walk.reset();  // too slow to win in 20 s
    }
    ASSERT_TRUE(walk) << "no layout of 40 could be won by an axis walk";

    const int won = lastCollection(*walk);
    struct Case {
        const char* name;
        int escapeFrame;  // round frame of the Escape
        bool fast;        // left less than 20000 ms after the round's start
    } cases[] = {
        {"left at once after the text", won + 255, true},
        {"left after 20 s", std::max(won + 255, 20500 / 16), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(inWaterAt(walk->x, walk->y, kMaxWaterGrowth * c.escapeFrame)) << "plan ends in the water";
        const int first = kClickFrame + 1;  // drive frame of round frame 0
        std::vector<Event> script = harness::click(kClickFrame, kMenuX, kMenuY);
        for (auto [from, to, key] : walk->holds) script = script + harness::hold(first + from, first + to, key);
        script = script + harness::press(first + c.escapeFrame, platform::KEY_ESCAPE) +
                 harness::press(first + c.escapeFrame + 3, platform::KEY_ESCAPE);

        harness::Outcome run = runGame(script, startMs, first + c.escapeFrame + 100);
        ASSERT_EQ(run.exitStatus, 0) << "timed out: " << run.timedOut << " " << run.standardError;

        // The text shows in 250 frames in a row at (0, 0): 201 at full alpha, then a fade.
        std::vector<std::vector<DrawCall>> frames = platform::drive::SplitFrames(run.record);
        std::vector<float> alphas;
        int firstShown = -1, lastShown = -1;
        for (int f = 0; f < int(frames.size()); ++f) {
            for (const DrawCall& call : frames[f]) {
                if (call.kind != DrawCall::Text || call.text != kVictoryText) continue;
                if (firstShown < 0) firstShown = f;
                lastShown = f;
                alphas.push_back(call.alpha);
                EXPECT_EQ(call.x, 0);
                EXPECT_EQ(call.y, 0);
            }
        }
        ASSERT_EQ(alphas.size(), 250u) << "horns at (" << layout.horns[0].x << ", " << layout.horns[0].y << ")...";
        EXPECT_EQ(lastShown - firstShown, 249) << "the text frames follow each other";
        for (int i = 0; i < 250; ++i) {
            const float expected = i <= 200 ? 1.0f : float(250 - i) / 50.0f;
            EXPECT_NEAR(alphas[i], expected, 1e-5) << "text frame " << i;
        }
        // Escape went back to the menu, which drew its line again.
        ASSERT_LT(lastShown + 1, int(frames.size()));
        bool menuAgain = false;
        for (size_t f = size_t(lastShown) + 1; f < frames.size(); ++f) menuAgain |= harness::drewText(frames[f], "Spielen:");
        EXPECT_TRUE(menuAgain);

        // The round counted as won: 22, and 23 only when left within 20 s; nothing drowned.
        const int elapsed = startMs + 16 * (first + c.escapeFrame) - roundStartTime;  // 16 ms a frame
        EXPECT_EQ(elapsed < 20000, c.fast) << elapsed << " ms";
        for (int index : {0, 1, 2, 22}) EXPECT_EQ(achievements[index]->qb, 0) << "achievement " << index;
        EXPECT_EQ(achievements[23]->qb, c.fast ? 0 : 1);
        for (int index : {18, 21}) EXPECT_EQ(achievements[index]->qb, 1) << "achievement " << index;
        const std::vector<uint8_t> db = folder.read("db.dat");
        ASSERT_EQ(db.size(), 5u);
        EXPECT_EQ(db[2] & 0xE0, c.fast ? 0x20 : 0xA0) << "bits of 21, 22 and 23";
        folder.remove("db.dat");
    }
}

}  // namespace
