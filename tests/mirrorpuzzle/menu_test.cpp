// The menu: its pack list and map lists, hovering, clicks, leaving, and what it draws.
#include <algorithm>
#include <sstream>

#include "harness.h"
#include "mirrorpuzzle/layout.h"
#include "mirrorpuzzle/mappack.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/stream.h"

namespace {

using harness::DrawCall;
using harness::Event;
using harness::TextAt;

// The cases show row k's box: x from 71 to 299, and y within 15 of 250 + 50k, both ends included.
// Row 0 covers 235..265 and row 1 covers 285..315. Row -1 covers 185..215, and a huge k is not
// hovered at 250.
TEST(RowBox, EdgesAreOutside) {
    struct Case {
        int k, x, y;
        bool hovered;
    } cases[] = {
        {0, 71, 250, true},  {0, 70, 250, false}, {0, 299, 250, true}, {0, 300, 250, false},
        {0, 150, 235, true}, {0, 150, 234, false}, {0, 150, 265, true}, {0, 150, 266, false},
        {1, 150, 285, true}, {1, 150, 284, false}, {1, 150, 315, true}, {1, 150, 316, false},
        {2, 150, 250, false}, {-1, 150, 200, true}, {40000000, 150, 250, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RowHovered(c.k, c.x, c.y), c.hovered) << "row " << c.k << " at " << c.x << "," << c.y;
    }
}

// A click starts the map of the row that RowAt names, so every height that hovers row k must
// name k, down to the last row the window shows and at the box's top and bottom pixels.
TEST(RowBox, EveryHoveredHeightNamesItsRow) {
    // Rows 0 to 11 are checked; row 11 covers 785..815, so the scan to 900 passes every pixel of
    // every box.
    for (int k = 0; k <= 11; ++k) {
        int hovered = 0;
        for (int y = 0; y < 900; ++y) {
            if (!RowHovered(k, 150, y)) continue;
            ++hovered;
            EXPECT_EQ(RowAt(y), k) << "row " << k << " at y " << y;
        }
        // 31 = the 15 pixels above the centre, the centre itself and the 15 below.
        EXPECT_EQ(hovered, 31) << "row " << k;
    }
}

class Menu : public ::testing::Test {
protected:
    // The fixture replaces packs and maps with a known set: First lists m0..m2, Second lists x,
    // Empty is empty, and sub is a folder that must not be listed. Each m*.lua defines
    // <name>_init. Only m1 has a times file, with flag 1. As the tests use it, Record hands back
    // the draws since the previous Record, so this call drops the setup's draws.
    Menu() : game({"engine"}) {
        game.folder.Remove("mappacks");
        game.folder.Remove("maps");
        game.folder.Write("mappacks/First", "m0\nm1\nm2\n");
        game.folder.Write("mappacks/Second", "x\n");
        game.folder.Write("mappacks/Empty", "");
        game.folder.Write("mappacks/sub/inner", "not a pack\n");
        for (const char* m : {"m0", "m1", "m2"}) {
            game.folder.Write(std::string("maps/") + m + ".lua",
                              std::string("function ") + m + "_init() loaded = '" + m + "' end\n");
        }
        game.folder.Write("maps/times/m1.txt", "100\r\n1\r\n");
        game.Init();
        game.InitStates();
        game.Record();
    }

    // One frame with the pointer at (x, y) and the given presses.
    void FrameAt(int x, int y, std::vector<Event> presses = {}) {
        // The move is appended after the presses; all carry frame 0 and reach the game before the
        // single Frame call.
        presses.push_back({0, Event::MouseMove, 0, x, y});
        game.Input(presses);
        game.Frame();
    }
    void ClickAt(int x, int y) {
        FrameAt(x, y, {{0, Event::ButtonDown, platform::MOUSE_LEFT}, {0, Event::ButtonUp, platform::MOUSE_LEFT}});
    }
    static std::vector<Event> Escape() {
        return {{0, Event::KeyDown, platform::KEY_ESCAPE}, {0, Event::KeyUp, platform::KEY_ESCAPE}};
    }

    // Row k of the pack list holding the pack of that name.
    int RowOf(const std::string& name) {
        int k = 0;
        for (const auto& pack : *StateMenu->MappackList) {
            if (pack->Name == name) return k;
            ++k;
        }
        ADD_FAILURE() << "no pack " << name;
        return 0;
    }
    // Centre of row k's box, for example 350 for row 2.
    static int RowY(int k) { return 250 + 50 * k; }
    void ChoosePack(const std::string& name) { ClickAt(150, RowY(RowOf(name))); }

    harness::TestGame game;
};

// The expected list is ReadDir's order without the folder "sub". Over 200 calls to Init every fact
// shows up and nothing else does, and with no facts Fun_Fact is "".
TEST_F(Menu, ListsRegularFilesInFolderOrderAndPicksAFact) {
    std::vector<std::string> expected;
    for (const std::string& name : platform::ReadDir("mappacks")) {
        if (name != "sub") expected.push_back(name);
    }
    std::vector<std::string> listed;
    for (const auto& pack : *StateMenu->MappackList) listed.push_back(pack->Name);
    EXPECT_EQ(listed, expected);
    const auto& facts = Game->Ressources->FactList;
    ASSERT_GE(facts.Count(), 2);
    // Over many returns to the menu every fact comes up, and nothing else does.
    std::vector<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        StateMenu->Init();
        seen.push_back(StateMenu->Fun_Fact);
    }
    for (const std::string& fact : facts) EXPECT_NE(std::find(seen.begin(), seen.end(), fact), seen.end()) << fact;
    std::vector<std::string> all;
    for (const std::string& fact : facts) all.push_back(fact);
    for (const std::string& fact : seen) EXPECT_NE(std::find(all.begin(), all.end(), fact), all.end()) << fact;
    Game->Ressources->FactList.Clear();
    StateMenu->Init();
    EXPECT_EQ(StateMenu->Fun_Fact, "");
}

TEST_F(Menu, PackFileNamesThatLeadOutOfTheFolderAreNotListed) {
    // A backslash in a name is read as "/", so each of these would open a file elsewhere.
    const std::string outside = game.folder.Path().filename().string() + ".outside";
    const std::filesystem::path beside = game.folder.Path().parent_path() / outside;
    // "secret" exists both beside the game folder and in it, so each escaping name would open a
    // real file.
    harness::WriteBytes(beside / "secret", "m0\n");
    game.folder.Write("secret", "m0\n");
    struct Case {
        std::string name;
        bool listed;
    } cases[] = {
        {"..\\secret", false},
        {"..\\..\\" + outside + "\\secret", false},
        {"sub\\..\\..\\secret", false},
        {"sub\\inner", true},  // mappacks/sub/inner
        {"\\Second", true},    // mappacks//Second
        {"a..b", true},
    };
    for (const Case& c : cases) game.folder.Write("mappacks/" + c.name, "m0\n");
    // Init reads the folder again, so the files just written are listed.
    StateMenu->Init();
    std::vector<std::string> expected;
    for (const std::string& name : platform::ReadDir("mappacks")) {
        // The expected list is ReadDir's order without "sub" and without the cases that must be
        // left out.
        const bool left_out = std::any_of(std::begin(cases), std::end(cases),
                                          [&](const Case& c) { return c.name == name && !c.listed; });
        if (name != "sub" && !left_out) expected.push_back(name);
    }
    std::vector<std::string> listed;
    for (const auto& pack : *StateMenu->MappackList) listed.push_back(pack->Name);
    EXPECT_EQ(listed, expected) << "in the folder's order";
    for (const Case& c : cases) {
        EXPECT_EQ(std::find(listed.begin(), listed.end(), c.name) != listed.end(), c.listed) << c.name;
    }
    std::filesystem::remove_all(beside);
}

TEST_F(Menu, HoverAndClickChooseAPack) {
    const int k = RowOf("First");
    // x = 300 is outside the box, so no pack is selected.
    FrameAt(300, RowY(k));  // on the edge: nothing
    for (const auto& pack : *StateMenu->MappackList) EXPECT_EQ(pack->Selected, 0);
    // (299, centre + 15) is the box's bottom-right pixel, so it already selects.
    FrameAt(299, RowY(k) + 15);
    EXPECT_EQ(StateMenu->MappackList->ValueAtIndex(k)->Selected, 1);
    // RowY(k) + 70 is 20 below the next row's centre, past its box's bottom edge at +15, so the
    // click hits no row.
    ClickAt(150, RowY(k) + 20 + 50);  // between rows: nothing
    EXPECT_EQ(StateMenu->ChosenMappack, nullptr);
    ClickAt(150, RowY(k));
    ASSERT_NE(StateMenu->ChosenMappack, nullptr);
    EXPECT_EQ(StateMenu->ChosenMappack->Name, "First");
    // Drawn in that same frame as the map list, with no row highlighted yet.
    auto texts = harness::Texts(game.Record());
    // The map list's first row text is drawn at x 120 and RowY(0) - 8 = 242 in the frame of the
    // click.
    EXPECT_NE(std::find(texts.begin(), texts.end(), TextAt{"m0", 120, 242}), texts.end());
}

TEST_F(Menu, ClickAnywhereInARowStartsThatMap) {
    for (int row = 0; row < 3; ++row) {
        for (int dy : {-15, 0, 15}) {
            // Each try starts from the pack list: Init resets the menu and ActiveGamestate is set
            // back, because the click before it left the menu.
            StateMenu->Init();
            Game->ActiveGamestate = StateMenu.get();
            ChoosePack("First");
            // dy of -15, 0 and 15 are the top pixel, the centre and the bottom pixel of the box.
            ClickAt(150, RowY(row) + dy);
            const std::string name = "m" + std::to_string(row);
            EXPECT_EQ(Game->ActiveGamestate, StateIngame.get()) << name << " " << dy;
            EXPECT_EQ(StateIngame->MapNR, row) << name << " " << dy;
            EXPECT_EQ(StateIngame->Map->Name, name);
            // A started map has MapNR equal to the row and its player caged.
            EXPECT_EQ(StateIngame->Player->Caged, 1);
        }
    }
}

TEST_F(Menu, ClicksOutsideTheMapRowsDoNothing) {
    ChoosePack("First");
    // 70 and 300 lie just outside the boxes in x, 284 is one above row 1, 266 is one below row 0,
    // and 400 is row 3, which First lacks.
    for (auto [x, y] : {std::pair{70, 250}, {300, 250}, {150, 234 + 50}, {150, 266}, {150, 250 + 150}}) {
        ClickAt(x, y);
        EXPECT_EQ(Game->ActiveGamestate, StateMenu.get()) << x << "," << y;
        EXPECT_EQ(StateMenu->SelectedMap, nullptr) << x << "," << y;
    }
}

TEST_F(Menu, MapListHighlightFollowsThePointer) {
    ChoosePack("First");
    game.Record();
    FrameAt(150, RowY(1));
    ASSERT_NE(StateMenu->SelectedMap, nullptr);
    EXPECT_EQ(StateMenu->SelectedMap->Name, "m1");
    auto record = game.Record();
    // Only m1 is cyan, and only m1 has its medal.
    for (const DrawCall& call : record) {
        if (call.kind != DrawCall::Text || call.text.size() != 2 || call.text[0] != 'm') continue;
        const bool cyan = call.r == 0 && call.g == 255 && call.b == 255;
        EXPECT_EQ(cyan, call.text == "m1") << call.text;
        if (!cyan) {
            EXPECT_EQ(call.r + call.g + call.b, 3 * 255) << call.text;
        }
    }
    // Only m1 has a times file, so its medal is the only one; it is drawn at x 100 and the row's
    // centre.
    auto medals = harness::DrawsOf(record, Game->Ressources->gfx_medal);
    ASSERT_EQ(medals.size(), 1u);
    EXPECT_EQ(medals[0].x, 100);
    EXPECT_EQ(medals[0].y, RowY(1));
    // 20 below row 1's centre lies between boxes, so nothing stays selected.
    FrameAt(150, RowY(1) + 20);
    EXPECT_EQ(StateMenu->SelectedMap, nullptr);
}

TEST_F(Menu, LeavingTheMapListReturnsToThePackList) {
    ChoosePack("First");
    // In the map list Escape only returns to the pack list; it does not end the program.
    FrameAt(150, 600, Escape());
    EXPECT_EQ(StateMenu->ChosenMappack, nullptr);
    EXPECT_EQ(Game->Terminate, 0);
    ChoosePack("First");
    // A close request in the map list also returns to the pack list; only a second one, in the
    // pack list, sets Terminate.
    FrameAt(150, 600, {{0, Event::CloseRequest}});
    EXPECT_EQ(StateMenu->ChosenMappack, nullptr);
    EXPECT_EQ(Game->Terminate, 0);
    FrameAt(150, 600, {{0, Event::CloseRequest}});
    EXPECT_EQ(Game->Terminate, 1);
}

// Escape and a click in one frame: Escape returns to the pack list first, then the click picks
// First in that same frame.
TEST_F(Menu, EscapeWithAClickOnAPackChoosesItAtOnce) {
    ChoosePack("Second");
    const int k = RowOf("First");
    auto presses = Escape();
    presses.push_back({0, Event::ButtonDown, platform::MOUSE_LEFT});
    presses.push_back({0, Event::ButtonUp, platform::MOUSE_LEFT});
    FrameAt(150, RowY(k), presses);
    ASSERT_NE(StateMenu->ChosenMappack, nullptr);
    EXPECT_EQ(StateMenu->ChosenMappack->Name, "First");
    EXPECT_EQ(Game->Terminate, 0);
}

TEST_F(Menu, EmptyPackShowsItsMedalAndAnEmptyMapList) {
    const int k = RowOf("Empty");
    // Pointer at 700 hovers nothing. Empty's GoldMedal is 1, while First (m0, m2) and Second (x)
    // each have a map without a times file, so exactly one pack medal shows.
    FrameAt(150, 700);
    auto medals = harness::DrawsOf(game.Record(), Game->Ressources->gfx_medal);
    ASSERT_EQ(medals.size(), 1u);
    EXPECT_EQ(medals[0].y, RowY(k));
    ChoosePack("Empty");
    game.Record();
    // Empty has no map rows, so a click on row 0 stays in the menu and no text is drawn at the
    // rows' x of 120.
    ClickAt(150, RowY(0));
    EXPECT_EQ(Game->ActiveGamestate, StateMenu.get());
    auto texts = harness::Texts(game.Record());
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const TextAt& t) { return t.x == 120; }), 0);
}

TEST_F(Menu, DrawsTitleHeadingRowsAndFact) {
    const TProgRessources& res = *Game->Ressources;
    StateMenu->Fun_Fact = "Elefanten k\xF6nnen schwimmen.";
    FrameAt(150, RowY(RowOf("Second")));
    auto record = game.Record();
    // Left for the next screen: NormalFont, white, scale 1.
    EXPECT_EQ(platform::GetImageFont(), res.NormalFont);
    int r, g, b;
    platform::GetColor(r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255);
    float sx, sy;
    platform::GetScale(sx, sy);
    EXPECT_EQ(sx, 1);

    platform::SetImageFont(res.BigFont);
    const int title_w = platform::TextWidth("Trunkwell");
    platform::SetImageFont(res.MediumFont);
    const int heading_w = platform::TextWidth("Mappackauswahl");

    std::vector<DrawCall> texts;
    for (const DrawCall& c : record) {
        if (c.kind == DrawCall::Text) texts.push_back(c);
    }
    ASSERT_GE(texts.size(), 7u);
    // The black shadow, 3 % larger, centred on 512 as well, then the white title.
    EXPECT_EQ(texts[0].text, "Trunkwell");
    // The shadow is centred at its 1.03 scale: with a width of 300 it starts at 512 - 154.5 =
    // 357.5.
    EXPECT_FLOAT_EQ(texts[0].x, 512 - title_w * 1.03f / 2);
    EXPECT_EQ(texts[0].y, 50);
    EXPECT_EQ(texts[0].r + texts[0].g + texts[0].b, 0);
    EXPECT_FLOAT_EQ(texts[0].scale_x, 1.03f);
    EXPECT_FLOAT_EQ(texts[0].scale_y, 1.03f);
    EXPECT_EQ(texts[1].text, "Trunkwell");
    // title_w / 2 is integer division: a width of 301 gives 512 - 150 = 362.
    EXPECT_EQ(texts[1].x, 512 - title_w / 2);
    EXPECT_EQ(texts[1].r + texts[1].g + texts[1].b, 3 * 255);
    EXPECT_EQ(texts[1].scale_x, 1);
    EXPECT_EQ(texts[2].text, "Mappackauswahl");
    EXPECT_EQ(texts[2].x, 512 - heading_w / 2);
    EXPECT_EQ(texts[2].y, 120);
    EXPECT_EQ((TextAt{texts.end()[-2].text, texts.end()[-2].x, texts.end()[-2].y}), (TextAt{"Fun Fact", 700, 230}));
    EXPECT_EQ((TextAt{texts.back().text, texts.back().x, texts.back().y}),
              (TextAt{"Elefanten k\xF6nnen schwimmen.", 700, 280}));
    for (int k = 0; k < StateMenu->MappackList->Count(); ++k) {
        // Row texts follow the two titles and the heading, at x 120 and 8 above the row's centre;
        // only the hovered Second is cyan.
        const DrawCall& row = texts[3 + k];
        EXPECT_EQ(row.text, StateMenu->MappackList->ValueAtIndex(k)->Name);
        EXPECT_EQ(row.x, 120);
        EXPECT_EQ(row.y, RowY(k) - 8);
        const bool cyan = row.r == 0 && row.g == 255 && row.b == 255;
        EXPECT_EQ(cyan, row.text == "Second") << row.text;
    }

    auto elephant = harness::DrawsOf(record, res.gfx_elephant);
    ASSERT_EQ(elephant.size(), 1u);
    // The elephant image is drawn once, at (491, 86), at scale 1.2.
    EXPECT_EQ(elephant[0].x, 491);
    EXPECT_EQ(elephant[0].y, 86);
    EXPECT_FLOAT_EQ(elephant[0].scale_x, 1.2f);
}

// Gold flag 2 counts for the pack's medal, but a map shows its medal for the flag 1 alone.
TEST_F(Menu, MapMedalsOnlyForGoldFlagOne) {
    struct Map {
        const char* name;
        const char* flag;
        bool medal;
    } maps[] = {{"g1", "1", true}, {"g2", "2", false}, {"g257", "257", true}, {"g3", "3", false}};
    std::string lines;
    for (const Map& m : maps) {
        lines += std::string(m.name) + "\n";
        game.folder.Write(std::string("maps/times/") + m.name + ".txt", std::string("500\r\n") + m.flag + "\r\n");
    }
    game.folder.Write("mappacks/Gold", lines);
    StateMenu->Init();
    FrameAt(150, 700);
    bool pack_medal = false;
    for (const DrawCall& medal : harness::DrawsOf(game.Record(), Game->Ressources->gfx_medal)) {
        pack_medal = pack_medal || medal.y == RowY(RowOf("Gold"));
    }
    EXPECT_TRUE(pack_medal);
    ChoosePack("Gold");
    game.Record();
    FrameAt(150, 700);
    std::vector<float> medal_rows;
    for (const DrawCall& medal : harness::DrawsOf(game.Record(), Game->Ressources->gfx_medal)) {
        EXPECT_EQ(medal.x, 100);
        medal_rows.push_back(medal.y);
    }
    std::vector<float> expected;
    for (int k = 0; k < 4; ++k) {
        // The expected medals are at the rows of g1 and g257, RowY(0) = 250 and RowY(2) = 350.
        if (maps[k].medal) expected.push_back(RowY(k));
    }
    EXPECT_EQ(medal_rows, expected);
}

// A text's recorded size is its width and the line height in the font current when it was drawn.
TEST_F(Menu, EachTextInItsFont) {
    const TProgRessources& res = *Game->Ressources;
    StateMenu->Fun_Fact = "Ein Elefant wiegt viel.";
    auto size_in = [](const platform::Font& font, const std::string& text) {
        platform::SetImageFont(font);
        return std::pair{float(platform::TextWidth(text)), float(platform::TextHeight(text))};
    };
    for (bool map_list : {false, true}) {
        SCOPED_TRACE(map_list ? "map list" : "pack list");
        if (map_list) ChoosePack("First");
        game.Record();
        FrameAt(150, 700);
        auto record = game.Record();
        int rows = 0;
        for (const DrawCall& call : record) {
            if (call.kind != DrawCall::Text) continue;
            platform::Font font = res.NormalFont;  // the rows and the fact
            if (call.text == "Trunkwell") font = res.BigFont;
            if (call.text == "Mappackauswahl" || call.text == "Mapauswahl" || call.text == "Fun Fact") {
                font = res.MediumFont;
            }
            // Texts at x 120 are rows: First's three maps in the map list, one per pack in the
            // pack list.
            rows += call.x == 120;
            EXPECT_EQ((std::pair{call.width, call.height}), size_in(font, call.text)) << call.text;
        }
        EXPECT_EQ(rows, map_list ? 3 : StateMenu->MappackList->Count());
        // The fact is the last text drawn on both lists.
        EXPECT_TRUE(harness::Texts(record).back() == (TextAt{StateMenu->Fun_Fact, 700, 280}));
    }
}

TEST_F(Menu, BadPackFilesDoNotHurtTheMenu) {
    std::string junk;
    // 70000 junk bytes, 3000 lines of m0..m2, and one 100000-byte line with no LF make three packs
    // that are each chosen, hovered and left.
    for (int i = 0; i < 70000; ++i) junk += static_cast<char>((i * 131 + 7) & 0xFF);
    std::string many;
    for (int i = 0; i < 3000; ++i) many += "m" + std::to_string(i % 3) + "\n";
    game.folder.Write("mappacks/junk", junk);
    game.folder.Write("mappacks/many", many);
    game.folder.Write("mappacks/long", std::string(100000, 'y'));
    StateMenu->Init();
    for (const char* name : {"junk", "many", "long"}) {
        ChoosePack(name);
        ASSERT_NE(StateMenu->ChosenMappack, nullptr) << name;
        EXPECT_EQ(StateMenu->ChosenMappack->Name, name);
        FrameAt(150, 250);
        FrameAt(150, 250, Escape());
    }
    // Six packs: the fixture's three plus junk, many and long; sub is still left out.
    EXPECT_EQ(StateMenu->MappackList->Count(), 6);
}

// A draw call as text, every field that reaches the picture included, for comparing records.
std::string Described(const DrawCall& c) {
    std::ostringstream out;
    out << c.kind << ' ' << c.image << " \"" << c.text << "\" " << c.x << ',' << c.y << ' ' << c.width << 'x'
        << c.height << " r" << c.rotation << " s" << c.scale_x << ',' << c.scale_y << " c" << c.r << ',' << c.g
        << ',' << c.b << " a" << c.alpha << " b" << int(c.blend);
    for (float p : c.points) out << ' ' << p;
    return out.str();
}

// Comparing vectors of strings lets a failure show which draw call differs.
std::vector<std::string> Described(const std::vector<DrawCall>& record) {
    std::vector<std::string> calls;
    for (const DrawCall& call : record) calls.push_back(Described(call));
    return calls;
}

// Rows from 11 on lie below the window: a list of 40 rows draws exactly what its first 11 alone
// draw, and its hover and clicks still reach every row, also with the pointer outside the window.
TEST_F(Menu, ALongListDrawsOnlyTheRowsThatShowAndStillHoversEveryRow) {
    constexpr int kRows = 40, kShown = 11;
    auto long_pack = std::make_shared<TMapPack>();
    long_pack->Name = "Long";
    long_pack->MapList = std::make_unique<platform::TList<std::shared_ptr<TGameMap>>>();
    auto short_packs = std::make_unique<platform::TList<std::shared_ptr<TMapPack>>>();
    auto long_packs = std::make_unique<platform::TList<std::shared_ptr<TMapPack>>>();
    for (int k = 0; k < kRows; ++k) {
        auto map = std::make_shared<TGameMap>();
        map->Name = "m" + std::to_string(k % 3);  // the fixture's maps, so that a click loads one
        // Alternating medals make the rows' drawings differ, so a row drawn out of place would
        // change the record.
        map->GoldMedal = k % 2;
        long_pack->MapList->AddLast(map);
        auto pack = std::make_shared<TMapPack>();
        pack->Name = "pack " + std::to_string(k);
        pack->GoldMedal = k % 2;
        pack->MapList = std::make_unique<platform::TList<std::shared_ptr<TGameMap>>>();
        // The short lists hold the same objects as the long ones' first 11 rows, so equal drawing
        // gives equal records.
        if (k < kShown) short_packs->AddLast(pack);
        long_packs->AddLast(pack);
    }
    auto short_pack = std::make_shared<TMapPack>();
    short_pack->Name = "Short";
    short_pack->MapList = std::make_unique<platform::TList<std::shared_ptr<TGameMap>>>();
    for (int k = 0; k < kShown; ++k) short_pack->MapList->AddLast(long_pack->MapList->ValueAtIndex(k));

    // Rows in the window, between rows, right of the boxes, and below and above the window.
    const std::pair<int, int> pointers[] = {{150, 250}, {150, 750}, {150, 765}, {299, 700}, {150, 775},
                                            {300, 750}, {150, 800}, {150, 1200}, {150, 2200}, {150, 2250},
                                            {150, -5000}, {150, 2147483647}};
    for (bool map_list : {false, true}) {
        for (auto [x, y] : pointers) {
            SCOPED_TRACE((map_list ? "map list, pointer at " : "pack list, pointer at ") + std::to_string(x) + "," +
                         std::to_string(y));
            // A row counts as hovered only if its box holds the pointer, y >= 235 and the row
            // exists. The y test excludes negative rows, such as -5000; for example, y 800 gives
            // 11, and 2250 gives -1 because the list ends at row 39.
            const int hovered = RowHovered(RowAt(y), x, y) && y >= 235 && RowAt(y) < kRows ? RowAt(y) : -1;
            std::vector<std::string> records[2];
            for (bool is_long : {false, true}) {
                StateMenu->Init();
                StateMenu->Fun_Fact = "a fact";
                if (map_list) {
                    StateMenu->ChosenMappack = is_long ? long_pack : short_pack;
                } else {
                    // The pack list is moved in and moved back after the checks, so both lists are
                    // reused for every pointer.
                    StateMenu->MappackList = std::move(is_long ? long_packs : short_packs);
                    for (const auto& pack : *StateMenu->MappackList) pack->Selected = 0;  // as Init's own packs
                }
                game.Record();
                FrameAt(x, y);
                records[is_long] = Described(game.Record());
                // Hover reaches every row of the list, the ones below the window included.
                const int row = is_long || hovered < kShown ? hovered : -1;
                if (map_list) {
                    EXPECT_EQ(StateMenu->SelectedMap, row < 0 ? nullptr : long_pack->MapList->ValueAtIndex(row));
                } else {
                    int k = 0;
                    for (const auto& pack : *StateMenu->MappackList) EXPECT_EQ(pack->Selected, k++ == row) << k;
                    (is_long ? long_packs : short_packs) = std::move(StateMenu->MappackList);
                }
            }
            EXPECT_EQ(records[1], records[0]) << "the rows below the window are drawn or measured";
        }
    }

    // A click below the window chooses that row as in the window; the next frame's hover, back
    // in the window, leaves no other pack selected.
    StateMenu->Init();
    StateMenu->MappackList = std::move(long_packs);
    for (const auto& pack : *StateMenu->MappackList) pack->Selected = 0;
    // RowY(30) = 1750 lies below the rows that show, yet the click chooses pack 30.
    ClickAt(150, RowY(30));
    ASSERT_NE(StateMenu->ChosenMappack, nullptr);
    EXPECT_EQ(StateMenu->ChosenMappack->Name, "pack 30");
    // The Escape frame's hover at 700 is row 9, so only pack 9 may remain selected afterwards,
    // with pack 30's Selected cleared.
    FrameAt(150, 700, Escape());
    int selected = 0;
    for (const auto& pack : *StateMenu->MappackList) selected += pack->Selected;
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(StateMenu->MappackList->ValueAtIndex(9)->Selected, 1);
    StateMenu->ChosenMappack = long_pack;
    // RowY(25) - 15 is row 25's top pixel; map 25 is named m1 because 25 % 3 is 1.
    ClickAt(150, RowY(25) - 15);
    EXPECT_EQ(Game->ActiveGamestate, StateIngame.get());
    EXPECT_EQ(StateIngame->MapNR, 25);
    EXPECT_EQ(StateIngame->Map->Name, "m1");
}

TEST(MenuProgram, EscapeInThePackListEndsTheProgramWithStatusZero) {
    // Frame 1: a pack; frame 3: Escape back to the pack list; frame 5: Escape ends it.
    std::vector<Event> script = {
        {1, Event::MouseMove, 0, 150, 250},
        {1, Event::ButtonDown, platform::MOUSE_LEFT}, {1, Event::ButtonUp, platform::MOUSE_LEFT},
        {3, Event::KeyDown, platform::KEY_ESCAPE}, {3, Event::KeyUp, platform::KEY_ESCAPE},
        {5, Event::KeyDown, platform::KEY_ESCAPE}, {5, Event::KeyUp, platform::KEY_ESCAPE},
    };
    // Row 0 is clicked on frame 1 and never in the map list, so no map runs and stdout stays
    // empty.
    harness::TestGame game({"engine"}, script);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(game.Run(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(platform::drive::Frame(), 6);  // the frame that ended it still waited
    auto texts = harness::Texts(game.Record());
    // The map list's heading, drawn on the frames after the pack was picked, shows that frame 1
    // did choose a pack.
    EXPECT_NE(std::find_if(texts.begin(), texts.end(), [](const TextAt& t) { return t.text == "Mapauswahl"; }),
              texts.end());
}

}  // namespace
