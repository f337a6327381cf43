// Pack files: one map per line, medals from the maps' times files.
#include <algorithm>

#include "harness.h"
#include "mirrorpuzzle/mappack.h"
#include "platform/input.h"

namespace {

// Collects each descriptor's Name in MapList order so that a whole pack can be compared against
// one vector; it dereferences MapList, so it relies on Load always leaving a list behind.
std::vector<std::string> Names(const TMapPack& pack) {
    std::vector<std::string> names;
    for (const auto& map : *pack.MapList) names.push_back(map->Name);
    return names;
}

// Together the cases fix the split rule. LF and NUL each end a line. A CR is dropped wherever it
// stands, so "x\r\ry" gives "xy". A last line without LF still counts, an empty file gives no
// maps, and every other byte is kept as it stands, spaces included.
TEST(MapPack, LinesAreMapsInOrder) {
    struct Case {
        std::string bytes;
        std::vector<std::string> maps;
    } cases[] = {
        {"A\nB\n", {"A", "B"}},
        {"A\r\nB", {"A", "B"}},
        {"A\n\nB", {"A", "", "B"}},
        {"", {}},
        {"\n", {""}},
        {"  spaced map \n", {"  spaced map "}},
        {std::string("A\0B\n", 4), {"A", "B"}},
        {"x\r\ry\n", {"xy"}},
        {"\xE4rger\n", {"\xE4rger"}},
    };
    // A single folder serves all cases; each case overwrites mappacks/p before a fresh TMapPack
    // loads it, so no case sees another's bytes.
    harness::GameFolder folder({}, false);
    for (const Case& c : cases) {
        folder.Write("mappacks/p", c.bytes);
        TMapPack pack;
        pack.Load("p");
        EXPECT_EQ(pack.Name, "p");
        // PrintToString escapes the bytes, so a failing case with a NUL or CR in it can still be
        // told from the others.
        EXPECT_EQ(Names(pack), c.maps) << "file " << ::testing::PrintToString(c.bytes);
        for (const auto& map : *pack.MapList) {
            EXPECT_EQ(map->BestTime, 0);  // descriptors carry only names and medals
            EXPECT_TRUE(map->ObjectList.IsEmpty());
        }
    }
}

// The pack lists a, "b c" and d, and the map "b c" takes its medal from b_c.txt, so a space
// becomes an underscore in the times file name. A map's GoldMedal is the low byte of the second
// line, read by its leading digits ("1junk" gives 1, 257 gives 1, 256 gives 0). A missing or short
// file gives 0. The pack's medal is 1 only when no map's medal is 0.
TEST(MapPack, MedalsComeFromTheTimesFiles) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> times;  // file name, contents
        std::vector<uint8_t> map_medals;
        uint8_t pack_medal;
    } cases[] = {
        {"all gold", {{"a", "10\r\n1\r\n"}, {"b_c", "20\n1\n"}, {"d", "5\r\n1"}}, {1, 1, 1}, 1},
        {"one missing", {{"a", "10\r\n1\r\n"}, {"b_c", "20\r\n1\r\n"}}, {1, 1, 0}, 0},
        {"one without", {{"a", "10\r\n1\r\n"}, {"b_c", "20\r\n0\r\n"}, {"d", "5\r\n1\r\n"}}, {1, 0, 1}, 0},
        {"flag 2 counts", {{"a", "1\r\n2\r\n"}, {"b_c", "1\r\n1\r\n"}, {"d", "1\r\n257\r\n"}}, {2, 1, 1}, 1},
        {"flag 256 is 0", {{"a", "1\r\n256\r\n"}, {"b_c", "1\r\n1\r\n"}, {"d", "1\r\n1\r\n"}}, {0, 1, 1}, 0},
        {"short files", {{"a", ""}, {"b_c", "99"}, {"d", "x\r\n1junk\r\n"}}, {0, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        // The folder is made inside the loop so that a times file written for one case, such as
        // d.txt, is gone in the next; "one missing" needs d.txt absent.
        harness::GameFolder folder({}, false);
        folder.Write("mappacks/p", "a\nb c\nd\n");
        for (const auto& [name, contents] : c.times) folder.Write("maps/times/" + name + ".txt", contents);
        TMapPack pack;
        pack.Load("p");
        std::vector<uint8_t> medals;
        for (const auto& map : *pack.MapList) medals.push_back(map->GoldMedal);
        EXPECT_EQ(medals, c.map_medals) << c.what;
        EXPECT_EQ(pack.GoldMedal, c.pack_medal) << c.what;
        EXPECT_EQ(Names(pack)[1], "b c") << c.what;  // the name keeps its space
    }
}

// The empty second line looks up maps/times/.txt, and with flag 1 there the pack medal stays 1;
// without that file the empty map would get 0 and so would the pack.
TEST(MapPack, EmptyLineUsesTheBareTimesFileName) {
    harness::GameFolder folder({}, false);
    folder.Write("mappacks/p", "a\n\n");
    folder.Write("maps/times/.txt", "5\r\n1\r\n");
    folder.Write("maps/times/a.txt", "5\r\n1\r\n");
    TMapPack pack;
    pack.Load("p");
    // ASSERT stops the test before ValueAtIndex(1) if the empty line was dropped.
    ASSERT_EQ(pack.MapList->Count(), 2);
    EXPECT_EQ(pack.MapList->ValueAtIndex(1)->GoldMedal, 1);
    EXPECT_EQ(pack.GoldMedal, 1);
}

// Lines are used only after "maps\" or "maps\times\", so a rooted one stays inside them.
TEST(MapPack, LinesThatLeadOutOfTheGameFolderAreLeftOut) {
    // From the cases, a line is dropped when a component between slashes or backslashes is exactly
    // "..", as in "sub\\.."; dots inside a name ("a..b", "...", " ..") keep it. A rooted line such
    // as "/etc/passwd" is kept because it is only appended after "maps\".
    struct Case {
        std::string line;
        bool kept;
    } cases[] = {
        {"..\\..\\escape\\evil", false}, {"../evil", false},     {"/sub/../../up", false}, {"sub/../../up", false},
        {"sub\\..", false},             {"..", false},          {"/etc/passwd", true},    {"\\rooted", true},
        {"\\sub\\inner", true},         {"sub\\inner", true},   {"sub/inner", true},      {"a..b", true},
        {"..x", true},                  {"x..", true},          {"...", true},            {". /x", true},
        {"sub/./inner", true},          {" ..", true},          {"", true},
    };
    // The lines that name the one times file written.
    const std::vector<std::string> inner = {"\\sub\\inner", "sub\\inner", "sub/inner", "sub/./inner"};
    // All cases go into one pack file, one per line, so the order of the kept lines is checked as
    // well.
    harness::GameFolder folder({}, false);
    std::string lines;
    std::vector<std::string> kept;
    for (const Case& c : cases) {
        lines += c.line + "\n";
        if (c.kept) kept.push_back(c.line);
    }
    folder.Write("mappacks/p", lines);
    // Only sub/inner.txt exists, so exactly the four spellings in inner get medal 1. This shows
    // that "\" and "/" reach the same folder, that a leading separator or a "." component changes
    // nothing, and that "/etc/passwd" reads no file outside.
    folder.Write("maps/times/sub/inner.txt", "5\r\n1\r\n");
    TMapPack pack;
    pack.Load("p");
    EXPECT_EQ(Names(pack), kept);
    for (const auto& map : *pack.MapList) {
        const bool named = std::find(inner.begin(), inner.end(), map->Name) != inner.end();
        EXPECT_EQ(map->GoldMedal, named ? 1 : 0) << map->Name << ": the times file inside the folder";
    }
}

// The program itself runs here. The pack's first line points at evil.lua beside the game folder.
// If that line were kept, it would be the first map, and "escaped" would be printed instead of
// "inner".
TEST(MapPack, APackLineReadsAndWritesNothingOutsideTheGameFolder) {
    using harness::Event;
    std::vector<Event> script = {{1, Event::MouseMove, 0, 150, 250}};
    // (150, 250) is row 0 of each list. The first click picks the only pack, and the second starts
    // the first map left in it.
    for (int frame : {1, 3}) harness::Click(script, frame);   // the pack, then the first map it lists
    for (int frame : {5, 7}) harness::Escape(script, frame);  // to the menu, then the end
    harness::TestGame game({"engine"}, script);
    // The outside folder is named after the game folder and placed next to it, so the escaping
    // line names a real file.
    const std::string outside = game.folder.Path().filename().string() + ".outside";
    const std::filesystem::path beside = game.folder.Path().parent_path() / outside;
    harness::WriteBytes(beside / "evil.lua", "output('escaped')");
    // With the fixture's packs removed, Escape is the only pack and therefore row 0.
    game.folder.Remove("mappacks");
    game.folder.Write("mappacks/Escape", "..\\..\\" + outside + "\\evil\nsub\\inner\n");
    // The C++ text "\\\\" reaches Lua as "\\", which is one backslash in the Lua string, so the
    // init function is named sub\inner_init. The expected output shows that output appends CRLF.
    game.folder.Write("maps/sub/inner.lua", "output('inner') _G['sub\\\\inner_init'] = function() output('init') end");
    game.folder.Write("maps/times/sub/.keep", "");

    ::testing::internal::CaptureStdout();
    const int status = game.Run();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "inner\r\ninit\r\n");
    EXPECT_EQ(status, 0);
    std::vector<std::string> left;
    // Only evil.lua may be left beside the game folder after the run.
    for (const auto& entry : std::filesystem::directory_iterator(beside)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"evil.lua"}) << "nothing written beside the game";
    EXPECT_FALSE(game.folder.Exists(outside)) << "nor a times file of the dropped line";
    // The folder lies outside the game folder, so the test removes it itself.
    std::filesystem::remove_all(beside);
}

// A missing file and an empty one load alike: MapList is never null, it is empty, and GoldMedal is
// 1 because no map lacks its medal.
TEST(MapPack, EmptyOrUnreadablePackHasNoMapsAndTheMedal) {
    harness::GameFolder folder({}, false);
    folder.Write("mappacks/empty", "");
    for (const char* name : {"empty", "missing"}) {
        TMapPack pack;
        pack.Load(name);
        ASSERT_NE(pack.MapList, nullptr) << name;
        EXPECT_TRUE(pack.MapList->IsEmpty()) << name;
        EXPECT_EQ(pack.GoldMedal, 1) << name;
    }
}

// A second Load replaces Name and MapList instead of appending: only q's "c" remains.
TEST(MapPack, ReloadStartsOver) {
    harness::GameFolder folder({}, false);
    folder.Write("mappacks/p", "a\nb\n");
    TMapPack pack;
    pack.Load("p");
    folder.Write("mappacks/q", "c\n");
    pack.Load("q");
    EXPECT_EQ(pack.Name, "q");
    EXPECT_EQ(Names(pack), std::vector<std::string>{"c"});
}

TEST(MapPack, JunkHugeAndLongFilesLoad) {
    harness::GameFolder folder({}, false);
    std::string junk;
    // Because 97 is odd, every run of 256 steps covers each byte value once, so LF, NUL and CR
    // each occur 16 times.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 97 + 13) & 0xFF);
    std::string many;
    for (int i = 0; i < 5000; ++i) many += "map " + std::to_string(i) + "\n";
    const std::string longline(200000, 'x');
    folder.Write("mappacks/junk", junk);
    folder.Write("mappacks/many", many);
    folder.Write("mappacks/long", longline + "\n" + longline);

    TMapPack pack;
    pack.Load("many");
    // 5000 lines stay far below kPackMostMaps, so none is cut.
    ASSERT_EQ(pack.MapList->Count(), 5000);
    EXPECT_EQ(pack.MapList->ValueAtIndex(4999)->Name, "map 4999");
    pack.Load("long");
    ASSERT_EQ(pack.MapList->Count(), 2);
    EXPECT_EQ(pack.MapList->ValueAtIndex(1)->Name, longline);
    pack.Load("junk");
    // Every LF and NUL ends a line; nothing else is lost but the CRs.
    size_t kept = 0;
    for (const auto& map : *pack.MapList) kept += map->Name.size();
    size_t expected = 0;
    for (char c : junk) expected += (c != '\n' && c != '\0' && c != '\r');
    EXPECT_EQ(kept, expected);
    // The junk maps have no times files, so at least one medal is 0 and so is the pack's.
    EXPECT_EQ(pack.GoldMedal, 0);
}

// Whatever file lies in the folder, a read costs at most kPackMostMaps descriptors (and as many
// times-file opens) and kPackMostBytes bytes of names, and says once which pack was cut short.
TEST(MapPack, AStrayFileIsReadOnlyUpToTheBound) {
    // The expected message spells out both limits, so a change to either constant stops the build
    // here instead of failing every case.
    static_assert(kPackMostMaps == 10000 && kPackMostBytes == 1 << 20, "the message names both");
    const std::string most = "a pack holds at most 10000 maps and 1 MiB\n";
    std::string tar;  // a binary with NUL runs, as a tar or an image has
    // 3 MiB with a NUL in six of every seven bytes makes far more empty lines than the map bound
    // allows.
    for (int i = 0; i < 3 << 20; ++i) tar += static_cast<char>(i % 7 == 0 ? (i * 31) & 0xFF : 0);
    std::string lines_to_the_byte;  // exactly 1 MiB of 128-byte lines: all of it is read
    // 8192 lines of 127 letters plus LF come to 8192 * 128 = 1048576 bytes, exactly
    // kPackMostBytes.
    for (int i = 0; i < 8192; ++i) lines_to_the_byte += std::string(127, 'a' + i % 26) + "\n";
    std::string most_maps;
    // Each line ends in CRLF, and the CRs count toward the byte bound but not toward the names.
    for (int i = 0; i < kPackMostMaps; ++i) most_maps += "map " + std::to_string(i) + "\r\n";
    struct Case {
        std::string name, bytes;
        int maps;
        size_t first_name_size;
        std::string said;  // on standard error
    } cases[] = {
        {"nul", std::string(1000000, '\0'), kPackMostMaps, 0, "the rest left out after 10000 maps: " + most},
        {"lf", std::string(3 << 20, '\n'), kPackMostMaps, 0, "the rest left out after 10000 maps: " + most},
        {"tar", tar, kPackMostMaps, 0, "the rest left out after 10000 maps: " + most},
        {"line", std::string(50000000, 'M') + "\n", 1, kPackMostBytes, "the rest left out after 1 MiB: " + most},
        {"cr", std::string(3 << 20, '\r'), 1, 0, "the rest left out after 1 MiB: " + most},
        {"to the byte", lines_to_the_byte, 8192, 127, ""},
        {"one byte more", lines_to_the_byte + "b", 8192, 127, "the rest left out after 1 MiB: " + most},
        {"most maps", most_maps, kPackMostMaps, 5, ""},
        {"one map more", most_maps + "x", kPackMostMaps, 5, "the rest left out after 10000 maps: " + most},
        {"one more, empty", most_maps + "\r", kPackMostMaps, 5, "the rest left out after 10000 maps: " + most},
    };
    harness::GameFolder folder({}, false);
    for (const Case& c : cases) {
        folder.Write("mappacks/" + c.name, c.bytes);
        ::testing::internal::CaptureStderr();
        TMapPack pack;
        // The expected stderr holds the message once, so loading the same cut pack again does not
        // repeat it.
        for (int read = 0; read < 3; ++read) pack.Load(c.name);  // as at each return to the menu
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Each message is prefixed with "mirrorpuzzle: mappacks/<name>: ".
        EXPECT_EQ(said, c.said.empty() ? "" : "mirrorpuzzle: mappacks/" + c.name + ": " + c.said) << c.name;
        ASSERT_EQ(pack.MapList->Count(), c.maps) << c.name;
        // The first name shows where a cut falls: "line" keeps 1048576 'M's, while "nul" and "cr"
        // give an empty first name.
        EXPECT_EQ(pack.MapList->ValueAtIndex(0)->Name.size(), c.first_name_size) << c.name;
        size_t names = 0;
        for (const auto& map : *pack.MapList) names += map->Name.size();
        // The names never exceed the byte bound in total, whatever the case.
        EXPECT_LE(names, kPackMostBytes) << c.name;
    }
}

}  // namespace
