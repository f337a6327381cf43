// The map makers' guide: its example, taken from the guide's own text, is played through from
// the menu beside the shipped content.
#include <cmath>
#include <map>

#include "content_paths.h"
#include "harness.h"
#include "mirrorpuzzle/layout.h"
#include "mirrorpuzzle/mappack.h"

namespace {

using harness::Event;

std::filesystem::path GuidePath() { return content::DataDir() / "README.md"; }

// The fenced blocks whose info string names a file after the language ("```lua maps/x.lua"):
// file name to contents.
std::map<std::string, std::string> ExampleFiles(const std::string& guide) {
    std::map<std::string, std::string> files;
    std::istringstream lines(guide);
    std::string line, file, body;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (line.rfind("```", 0) != 0) {
            if (inside) body += line + "\n";
            continue;
        }
        if (inside && !file.empty()) files[file] = body;
        if (inside) {
            inside = false;
            continue;
        }
        std::istringstream info(line.substr(3));
        std::string language;
        file.clear();
        info >> language >> file;
        body.clear();
        inside = true;
    }
    return files;
}

// The file of the example whose name starts with the folder, without the folder.
std::string NameIn(const std::map<std::string, std::string>& files, const std::string& folder) {
    for (const auto& [file, body] : files) {
        if (file.rfind(folder, 0) == 0) return file.substr(folder.size());
    }
    return "";
}

class MapGuide : public ::testing::Test {
protected:
    MapGuide() : game({content::data_fixture}) {}

    void FrameAt(int x, int y, bool click = false) {
        std::vector<Event> events{{0, Event::MouseMove, 0, x, y}};
        if (click) harness::Click(events, 0);
        game.Input(events);
        game.Frame();
    }

    harness::TestGame game;
};

TEST_F(MapGuide, ExampleIsPlayedThroughFromTheMenu) {
    const auto files = ExampleFiles(harness::ReadBytes(GuidePath()));
    const std::string pack = NameIn(files, "mappacks/");
    const std::string kind = NameIn(files, "mirrors/");
    ASSERT_FALSE(pack.empty()) << "the guide's example has no pack file";
    ASSERT_FALSE(NameIn(files, "maps/").empty()) << "the guide's example has no map file";
    ASSERT_TRUE(kind.size() > 4) << "the guide's example has no kind of its own";
    game.folder.Remove("mappacks");
    for (const auto& [file, body] : files) game.folder.Write(file, body);
    game.Init();
    game.InitStates();

    // The menu lists the pack alone; its first row opens it, and its first map row starts the map.
    ASSERT_EQ(StateMenu->MappackList->Count(), 1);
    EXPECT_EQ(StateMenu->MappackList->ValueAtIndex(0)->Name, pack);
    constexpr int kRowX = (kRowBoxLeft + kRowBoxRight) / 2;
    FrameAt(kRowX, kFirstRowY, true);
    ASSERT_NE(StateMenu->ChosenMappack, nullptr);
    ASSERT_EQ(StateMenu->ChosenMappack->MapList->Count(), 1) << "the example's pack lists its one map";
    FrameAt(kRowX, kFirstRowY, true);
    ASSERT_EQ(Game->ActiveGamestate, StateIngame.get());
    TGameMap& map = *StateIngame->Map;
    const TPlayer& player = *StateIngame->Player;

    for (int i = 0; i < 40 && player.Caged == 1; ++i) game.Frame();
    ASSERT_EQ(player.Caged, 0);
    ASSERT_GT(map.AntimatterList.Count(), 0) << "the map's _init added no antimatter";
    ASSERT_GT(map.GoldTime, 0) << "the map sets no gold time";
    const TObject* own = nullptr;
    for (const auto& object : map.ObjectList) {
        if (object->Name + ".lua" == kind) own = object.get();
    }
    ASSERT_NE(own, nullptr) << "the map adds no object of the example's kind";
    ASSERT_FALSE(own->SegmentList.IsEmpty()) << "the kind's _init added no mirror";
    const float start_angle = own->SegmentList.begin()->get()->Rotation;

    // Straight to each particle in the order the map added them, about 8 pixels a frame.
    const content::Point start{int(player.Position.X), int(player.Position.Y)};
    std::vector<content::Step> steps;
    content::Point at = start;
    for (const auto& antimatter : map.AntimatterList) {
        const content::Point target{int(antimatter->Position.X), int(antimatter->Position.Y)};
        const int frames = std::max(1, int(std::ceil(std::hypot(target.x - at.x, target.y - at.y) / 8)));
        steps.push_back({false, target.x, target.y, frames});
        at = target;
    }
    for (const content::Point& p : content::Expand(start, steps)) {
        FrameAt(p.x, p.y);
        ASSERT_EQ(player.Caged, 0) << "a mirror was touched at (" << p.x << ", " << p.y << ")";
    }
    EXPECT_TRUE(map.AntimatterList.IsEmpty());
    EXPECT_NE(own->SegmentList.begin()->get()->Rotation, start_angle) << "the kind's _update never moved it";
    FrameAt(at.x, at.y);  // the finish stores the time

    std::string times = TimesFilePath(map.Name);
    std::replace(times.begin(), times.end(), '\\', '/');
    const std::string stored = game.folder.Read(times);
    EXPECT_EQ(stored, std::to_string(map.BestTime) + "\r\n1\r\n") << "not under the gold time " << map.GoldTime;
    EXPECT_GT(map.BestTime, 0);

    // A click completes the pack, the next returns to the menu, where the pack has its medal.
    FrameAt(at.x, at.y, true);
    EXPECT_EQ(Game->ActiveGamestate, StateWin.get());
    FrameAt(at.x, at.y, true);
    ASSERT_EQ(Game->ActiveGamestate, StateMenu.get());
    EXPECT_EQ(StateMenu->MappackList->ValueAtIndex(0)->GoldMedal, 1);
}

}  // namespace
