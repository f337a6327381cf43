// Every shipped map is solvable: its pointer path, played through the real game, collects all
// antimatter without a reload and finishes under the map's gold time.
#include <cmath>

#include "content_paths.h"
#include "harness.h"
#include "mirrorpuzzle/mappack.h"

namespace {

using harness::Event;

// Reads the paths fixture once, on first use, and every parameterised test shares that list.
const std::vector<content::Path>& Paths() {
    static const std::vector<content::Path> paths = content::ReadPaths();
    return paths;
}

// What one play-through produced. PlayPath returns early with only failure set when something goes
// wrong, so the later fields then stay 0 or empty.
struct Outcome {
    bool finished = false;
    std::string failure;  // what went wrong, empty when finished
    int best_time = 0, gold_time = 0;
    std::string times_file;
    double fastest_step = 0;  // pixels in one frame
    std::string told;         // standard error meanwhile: the scripts' errors
};

// Plays one map of its pack the way the menu starts it, then follows the path one position a
// frame from the first frame after the cage opens, and runs one frame more for the finish.
Outcome PlayPath(const content::ShippedMap& map, const content::Path& path) {
    harness::TestGame game({content::data_fixture});
    game.Init();
    game.InitStates();
    // Picks the pack by name as the menu would; if no pack matches, the null check below ends the
    // run.
    for (const auto& pack : *StateMenu->MappackList) {
        if (pack->Name == map.pack) StateMenu->ChosenMappack = pack;
    }
    Outcome out;
    if (!StateMenu->ChosenMappack) {
        out.failure = "the menu does not list the pack";
        return out;
    }
    game.Frame();  // the menu's frame: its snapshot clock is the load's clock
    game.PlayMap(map.name, map.index);
    // Forward slashes let the test folder read the times file back after the finish.
    std::string times = TimesFilePath(map.name);
    std::replace(times.begin(), times.end(), '\\', '/');

    int frames = 0;
    // Waits for the cage to open, giving up after 100 frames so a map whose cage stays shut fails
    // instead of hanging.
    for (; StateIngame->Player->Caged == 1 && frames < 100; ++frames) {
        game.Frame();
        game.Record();
    }
    if (StateIngame->Player->Caged == 1) {
        out.failure = "the cage never opened";
        return out;
    }
    const TPlayer& player = *StateIngame->Player;
    // Expand starts from the player's position truncated to whole pixels. From (100, 100) a step
    // "110 100 2" yields (105, 100), then (110, 100).
    const content::Point start{int(player.Position.X), int(player.Position.Y)};
    std::vector<content::Point> points = content::Expand(start, path.steps);
    content::Point previous = start;
    for (const content::Point& p : points) {
        // The jump from the start to the first point counts too, so a path that begins far from
        // the player shows as one long step.
        out.fastest_step = std::max(out.fastest_step, std::hypot(p.x - previous.x, p.y - previous.y));
        previous = p;
    }
    // The three frames past the path's end hold the pointer on its last point so a late pickup can
    // still land. The loop stops as soon as no antimatter is left.
    for (int i = 0; i < int(points.size()) + 3 && !StateIngame->Map->AntimatterList.IsEmpty(); ++i) {
        const content::Point p = points[std::min<size_t>(i, points.size() - 1)];
        game.Input({{0, Event::MouseMove, 0, p.x, p.y}});
        game.Frame();
        game.Record();
        // The cage closing again means the map started over, which a solving path must never
        // cause.
        if (StateIngame->Player->Caged == 1) {
            out.failure = "reloaded at path frame " + std::to_string(i) + " at (" + std::to_string(p.x) + ", " +
                          std::to_string(p.y) + ")";
            return out;
        }
    }
    if (!StateIngame->Map->AntimatterList.IsEmpty()) {
        out.failure = std::to_string(StateIngame->Map->AntimatterList.Count()) + " antimatter left at the path's end";
        return out;
    }
    game.Frame();  // the player's finish step stores the time
    out.finished = true;
    out.best_time = StateIngame->Map->BestTime;
    out.gold_time = StateIngame->Map->GoldTime;
    out.times_file = game.folder.Read(times);
    return out;
}

// Captures standard error around the whole run, so told holds anything the map's scripts printed.
Outcome Play(const content::ShippedMap& map, const content::Path& path) {
    ::testing::internal::CaptureStderr();
    Outcome out = PlayPath(map, path);
    out.told = ::testing::internal::GetCapturedStderr();
    return out;
}

// Builds a test name of letters, digits and underscores: pack Grundkurs.txt with map Die Mauer
// becomes Grundkurs_txt_Die_Mauer.
std::string MapName(const ::testing::TestParamInfo<content::ShippedMap>& info) {
    std::string name = info.param.pack + "_" + info.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

class ShippedMapTest : public ::testing::TestWithParam<content::ShippedMap> {};

TEST_P(ShippedMapTest, FastPathFinishesUnderGold) {
    const content::ShippedMap& map = GetParam();
    const content::Path* path = content::FindPath(Paths(), map, "fast");
    ASSERT_NE(path, nullptr) << "no path solves " << map.name;
    Outcome out = Play(map, *path);
    ASSERT_TRUE(out.finished) << out.failure;
    EXPECT_EQ(out.told, "") << "the map's scripts fail";
    EXPECT_GT(out.gold_time, 0) << "the map sets no gold time";
    EXPECT_GT(out.best_time, 0);
    EXPECT_LT(out.best_time, out.gold_time);
    // The times file holds the best time and then a 1, each followed by CR LF.
    EXPECT_EQ(out.times_file, std::to_string(out.best_time) + "\r\n1\r\n");
}

INSTANTIATE_TEST_SUITE_P(Packs, ShippedMapTest, ::testing::ValuesIn(content::ShippedMaps()), MapName);

// Keeps only the first map of each pack, the one a beginner meets first.
std::vector<content::ShippedMap> FirstMaps() {
    std::vector<content::ShippedMap> maps = content::ShippedMaps();
    std::erase_if(maps, [](const content::ShippedMap& m) { return m.index != 0; });
    return maps;
}

class FirstMapTest : public ::testing::TestWithParam<content::ShippedMap> {};

TEST_P(FirstMapTest, FitsACarefulBeginner) {
    const content::ShippedMap& map = GetParam();
    const content::Path* path = content::FindPath(Paths(), map, "slow");
    ASSERT_NE(path, nullptr) << "no slow path for " << map.name;
    ASSERT_FALSE(path->steps.empty());
    EXPECT_TRUE(path->steps.front().wait) << "a beginner looks first";
    Outcome out = Play(map, *path);
    ASSERT_TRUE(out.finished) << out.failure;
    EXPECT_LE(out.fastest_step, 6.0) << "a careful hand moves at most 6 px a frame (360 px a second)";
    EXPECT_GE(out.best_time, out.gold_time) << "a beginner's pace should not already earn gold";
}

INSTANTIATE_TEST_SUITE_P(Packs, FirstMapTest, ::testing::ValuesIn(FirstMaps()), MapName);

// Checks the pack sizes and that no map index passes the menu's rows. It also checks that every
// path in the fixture names a shipped map and has the kind fast or slow.
TEST(ShippedPacks, SizesAndEveryPathNamesAShippedMap) {
    std::vector<content::ShippedMap> maps = content::ShippedMaps();
    auto count = [&](const std::string& pack) {
        return std::count_if(maps.begin(), maps.end(), [&](const content::ShippedMap& m) { return m.pack == pack; });
    };
    EXPECT_GE(count("Grundkurs.txt"), 11);
    EXPECT_GE(count("Quickhop Rabbit"), 7);
    for (const content::ShippedMap& map : maps) {
        EXPECT_LT(map.index, 11) << map.pack << " / " << map.name << ": the menu shows only eleven rows";
    }
    for (const content::Path& path : Paths()) {
        bool shipped = std::any_of(maps.begin(), maps.end(), [&](const content::ShippedMap& m) {
            return m.pack == path.pack && m.name == path.map;
        });
        EXPECT_TRUE(shipped) << "path for " << path.pack << " / " << path.map << " names no shipped map";
        EXPECT_TRUE(path.kind == "fast" || path.kind == "slow") << path.map << ": " << path.kind;
    }
}

}  // namespace
