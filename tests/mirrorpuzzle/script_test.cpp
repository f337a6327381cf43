// The script functions, driven by real Lua map and kind scripts in a temporary game folder.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "mirrorpuzzle/game.h"
#include "mirrorpuzzle/map.h"
#include "mirrorpuzzle/player.h"
#include "mirrorpuzzle/script.h"
#include "mirrorpuzzle/states.h"
#include "platform/graphics.h"
#include "platform/image.h"

namespace fs = std::filesystem;

namespace {

// A fresh Lua state, game object and in-game state over a temporary folder with maps\ and
// mirrors\. No frame loop: the test loads maps and updates them itself.
class Scripts : public ::testing::Test {
protected:
    // The folder name joins the process ID and the test name, so parallel runs and separate tests
    // never share one, and remove_all clears anything left from an earlier run. The working
    // directory moves into it because scripts are found by relative paths such as maps/t.lua.
    void SetUp() override {
        old_dir_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("mpplay_script_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "maps" / "times");
        fs::create_directories(dir_ / "mirrors");
        fs::current_path(dir_);
        // The globals LuaState, Game and StateIngame are what the script functions reach; each
        // test gets new ones.
        InitLua();
        Game = std::make_unique<TGame>();
        Game->Inputs = std::make_unique<TProgInput>();
        Game->Ressources = std::make_unique<TProgRessources>();
        StateIngame = std::make_unique<TStateIngame>();
        StateIngame->Init();
    }
    // The game objects are released before the Lua state closes, and the old working directory is
    // restored before the temporary folder is deleted.
    void TearDown() override {
        StateIngame.reset();
        Game.reset();
        lua_close(LuaState);
        LuaState = nullptr;
        fs::current_path(old_dir_);
        fs::remove_all(dir_);
    }

    void MapFile(const std::string& name, const std::string& lua) { Write("maps/" + name + ".lua", lua); }
    void KindFile(const std::string& kind, const std::string& lua) { Write("mirrors/" + kind + ".lua", lua); }
    // Binary mode keeps carriage returns in script text byte for byte. The temporary stream closes
    // at the end of the statement, so the file is complete before anything reads it.
    void Write(const std::string& path, const std::string& text) { std::ofstream(dir_ / path, std::ios::binary) << text; }

    // Writes a map whose init is the given Lua body and loads it.
    void LoadBody(const std::string& body) {
        // The map is named t, so its init function is t_init, and the loader calls that after the
        // chunk runs.
        MapFile("t", "function t_init()\n" + body + "\nend\n");
        Map().LoadMap("t");
    }

    TGameMap& Map() { return *StateIngame->Map; }
    TObject& Object(int index) { return *Map().ObjectList.ValueAtIndex(index); }

    // lua_tostring turns numbers into their text, so 40 reads as "40", while nil, tables and other
    // values read as "nil". The pop keeps the stack as it was.
    std::string Global(const char* name) {
        lua_getfield(LuaState, LUA_GLOBALSINDEX, name);
        const char* s = lua_tostring(LuaState, -1);
        std::string value = s ? s : "nil";
        lua_pop(LuaState, 1);
        return value;
    }

    // A kind that logs every init and update call as "i:<args>" / "u:<args>" into the global log.
    void LoggingKind(const std::string& kind) {
        // runs_<kind> counts how often the kind's file chunk ran. join passes each argument
        // through tostring, so nil arguments still show in the log.
        KindFile(kind, "runs_" + kind + " = (runs_" + kind + " or 0) + 1\n"
                       "local function join(...) local t = {...} for i = 1, #t do t[i] = tostring(t[i]) end return table.concat(t, ',') end\n"
                       "function " + kind + "_init(...) log = (log or '') .. 'i:' .. join(...) .. ';' end\n"
                       "function " + kind + "_update(...) log = (log or '') .. 'u:' .. join(...) .. ';' end\n");
    }

    fs::path old_dir_;
    fs::path dir_;
};

// Halves go to the even neighbour (2.5 gives 2, 1.5 gives 2, -2.5 gives -2). Values past the int
// range clamp to INT_MIN or INT_MAX: 2147483647.4 rounds to 2147483647, which is INT_MAX. NaN
// gives 0.
TEST(IntRule, RoundsHalvesToEvenAndClampsOutOfRange) {
    struct Case {
        double in;
        int out;
    } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {2.51, 3}, {-2.5, -2}, {-2.6, -3}, {-0.5, 0}, {3.0, 3},
        {2147483646.5, 2147483646}, {2147483647.4, INT_MAX}, {1e12, INT_MAX}, {-1e12, INT_MIN},
        {INFINITY, INT_MAX}, {-INFINITY, INT_MIN}, {NAN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.in), c.out) << "input " << c.in;
}

TEST_F(Scripts, AddAntimatterConvertsItsArgumentsByTheIntRule) {
    // Text arguments convert as Lua numbers: ' 0x10 ' has its spaces ignored and reads as hex 16,
    // and '7' gives 7. 1e10 clamps to INT_MAX.
    LoadBody("AddAntimatter(10.5, 20.5) AddAntimatter(11.5, 20.49) AddAntimatter('7', 8)\n"
             "AddAntimatter(-2.5, -2.6) AddAntimatter(' 0x10 ', 1e10)");
    // Worked through the rule: 11.5 goes to the even 12, 20.49 goes to 20, -2.6 goes to -3.
    const float expected[][2] = {{10, 20}, {12, 20}, {7, 8}, {-2, -3}, {16, 2147483647.0f}};
    ASSERT_EQ(Map().AntimatterList.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        auto& a = *Map().AntimatterList.ValueAtIndex(i);
        EXPECT_EQ(a.Position.X, expected[i][0]) << "antimatter " << i;
        EXPECT_EQ(a.Position.Y, expected[i][1]) << "antimatter " << i;
    }
}

TEST_F(Scripts, ArgumentErrorEndsTheCallingScriptAndChangesNothing) {
    // Each bad call is made by its own map; "after" is set only if the script survives the call.
    const char* bad_calls[] = {
        "AddAntimatter('x', 1)", "AddAntimatter(1)", "SetGoldTime({})", "output(nil)",
        "AddObject()", "AddSegment(1, 1, 1, 1, 'r')", "GetObjectTags(1)", "UpdateSprite(1, 1, 1, 1)",
    };
    // A bad argument raises a Lua error that ends t_init at that call. So "before" is set, "after"
    // is not, nothing is added, and the stack is back at 0.
    for (const char* call : bad_calls) {
        LoadBody("before = 1\n" + std::string(call) + "\nafter = 1");
        EXPECT_EQ(Global("before"), "1") << call;
        EXPECT_EQ(Global("after"), "nil") << call;
        EXPECT_TRUE(Map().AntimatterList.IsEmpty()) << call;
        EXPECT_EQ(Map().GoldTime, 0) << call;
        EXPECT_EQ(lua_gettop(LuaState), 0) << call;
        // "before" is cleared so the next case's check proves its own map ran.
        lua_pushnil(LuaState);
        lua_setfield(LuaState, LUA_GLOBALSINDEX, "before");
    }
}

TEST_F(Scripts, GetSegInfoTruncatesTowardZero) {
    // GetSegInfo index 0 is x, 1 is y and 2 is the angle, cut toward zero: 45.7 gives 45 and -45.7
    // gives -45. Indices 3 and -1 are out of range and give 0.
    LoadBody("AddObject('plain', 1, 0)\n"
             "AddSegment(1, 2, 100, 200, 45.7) AddSegment(1, 3, -7, 8, -45.7)\n"
             "r = table.concat({GetSegInfo(1, 2, 0), GetSegInfo(1, 2, 1), GetSegInfo(1, 2, 2),\n"
             "                  GetSegInfo(1, 3, 2), GetSegInfo(1, 2, 3), GetSegInfo(1, 2, -1)}, ',')");
    EXPECT_EQ(Global("r"), "100,200,45,-45,0,0");
}

TEST_F(Scripts, DoorGetsItsIdAndTagsInInitAndUpdate) {
    LoggingKind("door");
    // Init and update both get the object's ID followed by its tags; the tag count 2 is not passed
    // on.
    LoadBody("AddObject('door', 5, 2, 7, 9) SetObjectUpdate(5, 1)");
    EXPECT_EQ(Global("runs_door"), "1");
    EXPECT_EQ(Global("log"), "i:5,7,9;");
    Map().Update();
    EXPECT_EQ(Global("log"), "i:5,7,9;u:5,7,9;");
    // UpdateObject rewrites the tags but keeps the object's two of them, so the third value is
    // dropped and the next update sees 1,2.
    ASSERT_EQ(luaL_dostring(LuaState, "log = '' UpdateObject(5, 1, 2, 3)"), 0);
    Map().Update();
    EXPECT_EQ(Global("log"), "u:5,1,2;");
    EXPECT_EQ(Object(0).Tags, (std::vector<int>{1, 2}));
}

// The kind file's UpdateObject already finds object 5, because the object is in the list before
// its kind's file runs.
TEST_F(Scripts, KindInitGetsTheTagsAsTheKindFileLeftThem) {
    // The kind's file runs before its init is called, and may already rewrite the object's tags.
    KindFile("door", "UpdateObject(5, 1, 2)\n"
                     "function door_init(...) log = table.concat({...}, ',') end\n");
    LoadBody("AddObject('door', 5, 2, 7, 9)");
    EXPECT_EQ(Global("log"), "5,1,2");
}

TEST_F(Scripts, TagCountsOfZeroOrLessGiveNoTags) {
    LoggingKind("door");
    // A count of 0 or less makes no tags, and the trailing 11 and 12 are ignored.
    LoadBody("AddObject('door', 5, 0) AddObject('door', 5, -3, 11, 12)");
    EXPECT_EQ(Global("log"), "i:5;i:5;");
    ASSERT_EQ(Map().ObjectList.Count(), 2);
    EXPECT_TRUE(Object(0).Tags.empty());
    EXPECT_TRUE(Object(1).Tags.empty());
}

TEST_F(Scripts, TooFewTagsStopTheMapScriptAndKeepTheObject) {
    LoggingKind("door");
    // A huge count must not allocate for it: the call can only hold the tags it passed.
    for (const char* count : {"3", "2000000000"}) {
        // With two tags given for a larger count, the object is already in the list with its name,
        // ID and the given tags plus one 0 for the missing tag. The error then ends the map script
        // before the kind's file runs.
        LoadBody(std::string("AddObject('door', 5, ") + count + ", 7, 9)\nafter = 1");
        ASSERT_EQ(Map().ObjectList.Count(), 1) << count;
        EXPECT_EQ(Object(0).Name, "door");
        EXPECT_EQ(Object(0).ID, 5);
        EXPECT_EQ(Object(0).Tags, (std::vector<int>{7, 9, 0})) << count;
        EXPECT_EQ(Global("runs_door"), "nil") << count;
        EXPECT_EQ(Global("after"), "nil") << count;
    }
}

TEST_F(Scripts, ACountAScriptCouldPassMakesThatManyTags) {
    // Two tags passed. Lua hands a C function at most LUAI_MAXCSTACK arguments, so a count up to
    // that makes its tags, and a larger one only the tags passed and the missing one.
    LoggingKind("k");
    struct Case {
        int count;
        size_t tags;
    } cases[] = {{5, 5}, {LUAI_MAXCSTACK, LUAI_MAXCSTACK}, {LUAI_MAXCSTACK + 1, 3}};
    for (const Case& c : cases) {
        // The kind's file does not run after the error, so the map brings the update function.
        LoadBody("function k_update(...) log = (log or '') .. 'u:' .. table.concat({...}, ',') .. ';' end\n"
                 "ok = tostring(pcall(AddObject, 'k', 5, " + std::to_string(c.count) + ", 7, 9))\n"
                 "UpdateObject(5, 1, 2, 3, 4, 5) SetObjectUpdate(5, 1)\n"
                 "r = table.concat({GetObjectTags(5, 0), GetObjectTags(5, 3), GetObjectTags(5, 4)}, ',')");
        // Each count exceeds the two tags passed, so the pcall always reports failure.
        EXPECT_EQ(Global("ok"), "false") << c.count;
        ASSERT_EQ(Object(0).Tags.size(), c.tags) << c.count;
        // Only the count of 5 checks further: UpdateObject fills all five tags, so indices 0, 3
        // and 4 read 1, 4 and 5.
        if (c.count != 5) continue;
        EXPECT_EQ(Global("r"), "1,4,5");
        EXPECT_EQ(Global("runs_k"), "nil") << "the kind's file does not run";
        ASSERT_EQ(luaL_dostring(LuaState, "log = ''"), 0);
        Map().Update();
        EXPECT_EQ(Global("log"), "u:5,1,2,3,4,5;");
    }
}

TEST_F(Scripts, ThousandsOfTagsReachInitAndUpdate) {
    KindFile("many", "function many_init(id, ...) init_n, init_last = select('#', ...), select(-1, ...)\n"
                     "SetObjectUpdate(id, 1) end\n"
                     "function many_update(id, ...) update_n, update_last = select('#', ...), select(-1, ...) end\n");
    // unpack passes all 7000 values as arguments. The object must hold all of them, and both calls
    // must see 7000 varargs ending in 7000.
    LoadBody("local t = {} for i = 1, 7000 do t[i] = i end AddObject('many', 1, 7000, unpack(t))");
    ASSERT_EQ(Object(0).Tags.size(), 7000u);
    EXPECT_EQ(Global("init_n"), "7000");
    EXPECT_EQ(Global("init_last"), "7000");
    Map().Update();
    EXPECT_EQ(Global("update_n"), "7000");
    EXPECT_EQ(Global("update_last"), "7000");
    // The stack must be back at 0 after init and update each pushed 7000 tags.
    EXPECT_EQ(lua_gettop(LuaState), 0);
}

TEST_F(Scripts, BadEarlyAddObjectArgumentsLeaveConstructionValues) {
    // The table ID raises the error after the object was appended, so the object keeps its
    // constructed ID 0 and no tags.
    LoadBody("AddObject('door', {}, 1)");
    ASSERT_EQ(Map().ObjectList.Count(), 1);
    EXPECT_EQ(Object(0).Name, "door");
    EXPECT_EQ(Object(0).ID, 0);
    EXPECT_TRUE(Object(0).Tags.empty());
    // Arguments are stored in order: ID 4 is kept, then the text count 'many' fails before any tag
    // is made.
    LoadBody("AddObject('door', 4, 'many', 1)");
    EXPECT_EQ(Object(0).ID, 4);
    EXPECT_TRUE(Object(0).Tags.empty());
}

TEST_F(Scripts, TheEarliestOfEqualIdsIsFound) {
    // Every call by ID 5 reaches the earliest object, and UpdateSegment and UpdateSprite reach the
    // earliest entry with segment or sprite ID 1 in it.
    LoadBody("AddObject('a', 5, 1, 10) AddObject('b', 5, 1, 20)\n"
             "AddSegment(5, 1, 0, 0, 0) AddSegment(5, 1, 50, 0, 0) UpdateSegment(5, 1, 30, 40, 90)\n"
             "AddSprite(5, 1, 'none.png', 1, 2, 0) AddSprite(5, 1, 'none.png', 3, 4, 0) UpdateSprite(5, 1, 7, 8, 9)\n"
             "SetObjectVisibility(5, 0) SetObjectUpdate(5, 1) UpdateObject(5, 11)\n"
             "r = GetObjectTags(5, 0) .. ',' .. GetSegInfo(5, 1, 0)");
    TObject& first = Object(0);
    TObject& second = Object(1);
    EXPECT_EQ(Global("r"), "11,30");
    EXPECT_EQ(first.Visible, 0);
    EXPECT_EQ(first.UpdateFlag, 1);
    EXPECT_EQ(first.SegmentList.Count(), 2);
    EXPECT_EQ(first.SegmentList.ValueAtIndex(1)->MP->X, 50);  // only the earliest segment moved
    EXPECT_EQ(first.SpriteList.ValueAtIndex(0)->Position->X, 7);
    EXPECT_EQ(first.SpriteList.ValueAtIndex(1)->Position->X, 3);
    EXPECT_EQ(second.Visible, 1);
    EXPECT_EQ(second.UpdateFlag, 0);
    EXPECT_EQ(second.Tags, std::vector<int>{20});
    EXPECT_TRUE(second.SegmentList.IsEmpty());
}

TEST_F(Scripts, ASecondObjectWithAnIdInUseBuildsOntoTheFirst) {
    // probe_init adds a segment by ID and logs the first tag that GetObjectTags finds for that ID.
    KindFile("probe", "function probe_init(id, a) AddSegment(id, a, a, 0, 0)\n"
                      "seen = (seen or '') .. GetObjectTags(id, 0) .. ';' end\n");
    // A tag given as text is taken; one beyond the count is ignored.
    LoadBody("AddObject('probe', 5, 2, '300', 4, 99) AddObject('probe', 5, 1, 7)");
    ASSERT_EQ(Map().ObjectList.Count(), 2);
    EXPECT_EQ(Object(0).Tags, (std::vector<int>{300, 4}));
    EXPECT_EQ(Object(1).Tags, std::vector<int>{7});
    EXPECT_EQ(Global("seen"), "300;300;") << "the second init reads the first object's tags";
    ASSERT_EQ(Object(0).SegmentList.Count(), 2);
    EXPECT_EQ(Object(0).SegmentList.ValueAtIndex(1)->MP->X, 7) << "and gives it the mirror";
    EXPECT_TRUE(Object(1).SegmentList.IsEmpty());
}

TEST_F(Scripts, TheEarliestOfEqualIdsIsFoundInLongLists) {
    // A first object left with ID 0 by a bad ID argument, then 30 more, among them a second ID 0
    // and three with ID 5; one object carries 30 mirrors, three of them with segment ID 2.
    LoadBody("pcall(AddObject, 'k', {}, 0)\n"
             "for i = 1, 30 do AddObject('k', i % 10 == 0 and 5 or 100 + i, 0) end\n"
             "AddObject('k', 0, 0)\n"
             "for i = 1, 30 do AddSegment(5, i % 10 == 0 and 2 or 100 + i, i, 0, 0) end\n"
             "SetObjectVisibility(0, 0) SetObjectVisibility(5, 2) UpdateSegment(5, 2, 77, 88, 90)");
    ASSERT_EQ(Map().ObjectList.Count(), 32);
    EXPECT_EQ(Object(0).Visible, 0);
    EXPECT_EQ(Object(31).Visible, 1) << "the later ID 0";
    TObject& first5 = Object(10);
    ASSERT_EQ(first5.ID, 5);
    EXPECT_EQ(first5.Visible, 2);
    EXPECT_EQ(Object(20).Visible, 1) << "the second ID 5";
    ASSERT_EQ(first5.SegmentList.Count(), 30);
    EXPECT_EQ(first5.SegmentList.ValueAtIndex(9)->MP->X, 77);
    // Only segment index 9 moved; index 19 keeps the x of 20 it got in its loop pass.
    EXPECT_EQ(first5.SegmentList.ValueAtIndex(19)->MP->X, 20) << "the second segment ID 2 stays";
}

TEST_F(Scripts, FlagsKeepTheirLowByte) {
    struct Case {
        const char* flag;
        uint8_t stored;
    } cases[] = {{"1", 1}, {"0", 0}, {"2", 2}, {"256", 0}, {"257", 1}, {"-255", 1}, {"0.5", 0}, {"1.5", 2}};
    for (const Case& c : cases) {
        LoadBody(std::string("AddObject('k', 1, 0) SetObjectVisibility(1, ") + c.flag + ") SetObjectUpdate(1, " +
                 c.flag + ")");
        EXPECT_EQ(Object(0).Visible, c.stored) << c.flag;
        EXPECT_EQ(Object(0).UpdateFlag, c.stored) << c.flag;
    }
}

TEST_F(Scripts, OnlyUpdateFlagOneRunsTheUpdateScript) {
    LoggingKind("k");
    // The stored flags are 0, 1 and 2, so only object 2 logs an update.
    LoadBody("AddObject('k', 1, 0) SetObjectUpdate(1, 256) AddObject('k', 2, 0) SetObjectUpdate(2, 257)\n"
             "AddObject('k', 3, 0) SetObjectUpdate(3, 2) log = ''");
    Map().Update();
    EXPECT_EQ(Global("log"), "u:2;");
}

TEST_F(Scripts, OutputWritesBytesAsUtf8LinesEndingInCrLf) {
    struct Case {
        const char* lua;
        // Each byte is written as the character of that code point in UTF-8: byte 228 gives C3 A4,
        // and an already UTF-8 pair is encoded again byte by byte. Numbers print as text, NUL
        // stays, and CR LF is appended. An inner LF is left as it is.
        std::string bytes;
    } cases[] = {
        {"'abc'", "abc\r\n"},
        {"'\\228'", "\xC3\xA4\r\n"},
        {"'\\195\\164'", "\xC3\x83\xC2\xA4\r\n"},
        {"12", "12\r\n"},
        {"''", "\r\n"},
        {"'a\\0b'", std::string("a\0b\r\n", 5)},
        {"'Gr\\252n'", "Gr\xC3\xBCn\r\n"},
        {"'one\\ntwo'", "one\ntwo\r\n"},  // the inner line ends in LF alone
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        LoadBody(std::string("output(") + c.lua + ")");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.bytes) << c.lua;
    }
}

TEST_F(Scripts, OutputFlushesEachLineItself) {
    // A child writes two lines into a pipe, fully buffered as a pipe is, and ends without any
    // flush of its own (_exit): the lines reach the parent only if output flushed each one.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    // stdout is flushed before the fork so text the parent still holds is not written a second
    // time by the child.
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_fds[0]);
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
        // The child uses its copy of the Lua state inherited through fork.
        luaL_dostring(LuaState, "output('one') output('\\228')");
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string got;
    char buffer[256];
    // read reaches end of file only once the child exits, because the parent closed its own write
    // end; with that end open the loop would block.
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    // The child is reaped before its output is checked.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(got, "one\r\n\xC3\xA4\r\n");
}

TEST_F(Scripts, KindWithSyntaxErrorLeavesABareObjectAndTheMapGoesOn) {
    KindFile("broken", "function broken_init(id) AddSegment(id, 1, 0, 0, 0) end\nthis is not lua\n");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The error is reported on standard error, then the missing init is reported, and nothing
    // reaches standard output. The object keeps its tags but gets no segment, and the map script
    // runs on.
    LoadBody("AddObject('broken', 3, 2, 4, 5) after = 1");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "mirrorpuzzle: mirrors/broken.lua:2: '=' expected near 'is'\n"
              "mirrorpuzzle: cannot call broken_init: it is not defined\n");
    ASSERT_EQ(Map().ObjectList.Count(), 1);
    EXPECT_EQ(Object(0).Tags, (std::vector<int>{4, 5}));
    EXPECT_TRUE(Object(0).SegmentList.IsEmpty());
    EXPECT_EQ(Global("after"), "1");
}

// What a script file's main chunk leaves in `where`, run by Lua's own file loader in a plain state.
std::string AsLuasFileLoaderRunsIt(const std::string& path) {
    // A plain state with the standard libraries serves as the yardstick. "where" is preset, so a
    // file that fails to load or run leaves "not loaded".
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    lua_pushstring(plain, "not loaded");
    lua_setglobal(plain, "where");
    if (luaL_loadfile(plain, path.c_str()) == 0) lua_pcall(plain, 0, 0, 0);
    lua_getglobal(plain, "where");
    const std::string where = lua_tostring(plain, -1) ? lua_tostring(plain, -1) : "nil";
    lua_close(plain);
    return where;
}

// A precompiled chunk of the code, made by string.dump.
std::string Precompiled(const std::string& code) {
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    lua_getglobal(plain, "string");
    lua_getfield(plain, -1, "dump");
    // The chunk name "=dumped" is used verbatim, so the dumped code's errors read "dumped:2:".
    luaL_loadbuffer(plain, code.data(), code.size(), "=dumped");
    // string.dump receives the loaded function and returns its bytecode as a string.
    lua_call(plain, 1, 1);
    size_t size = 0;
    const char* bytes = lua_tolstring(plain, -1, &size);
    std::string dumped(bytes, size);
    lua_close(plain);
    return dumped;
}

TEST_F(Scripts, ScriptFilesLoadAsLuasOwnFileLoaderLoadsThem) {
    // The error's position shows the chunk's name and line as the loader gave them.
    const std::string body = "\nwhere = select(2, pcall(function() error('here') end))\n";
    struct Case {
        std::string file;
        std::string where;
    } cases[] = {
        {body, "maps/t.lua:2: here"},
        {"#!/usr/bin/env lua" + body, "maps/t.lua:2: here"},
        {"# a comment\r" + body, "maps/t.lua:2: here"},
        {"#" + body, "maps/t.lua:2: here"},
        {"#no line end", "not loaded"},
        {"\n#not the first line" + body, "not loaded"},
        {Precompiled(body), "dumped:2: here"},
        {"#!/usr/bin/env lua\n" + Precompiled(body), "dumped:2: here"},
        {"#!\x1b\n" + Precompiled(body), "not loaded"},  // the chunk starts at the first ESC
    };
    for (const Case& c : cases) {
        // Each case runs through the game's loader and through Lua's own loader, and the two must
        // agree.
        MapFile("t", c.file);
        // "where" is reset in the game's state so a load that fails cannot show the previous
        // case's value.
        lua_pushstring(LuaState, "not loaded");
        lua_setglobal(LuaState, "where");
        Map().LoadMap("t");
        EXPECT_EQ(Global("where"), c.where) << ::testing::PrintToString(c.file);
        EXPECT_EQ(AsLuasFileLoaderRunsIt("maps/t.lua"), c.where) << ::testing::PrintToString(c.file);
        EXPECT_EQ(lua_gettop(LuaState), 0);
    }

    // Kind files skip a leading # line the same way.
    KindFile("hashed", "#!/usr/bin/env lua\nfunction hashed_init(id) AddSegment(id, 1, 2, 3, 0) end\n");
    LoadBody("AddObject('hashed', 1, 0)");
    ASSERT_EQ(Map().ObjectList.Count(), 1);
    EXPECT_EQ(Object(0).SegmentList.Count(), 1) << "a kind file with a # line";
}

TEST_F(Scripts, KindDefinedByTheMapWorksWithoutAFile) {
    // own_init is a global defined by the map chunk, so AddObject('own') finds it although no
    // mirrors/own.lua exists.
    MapFile("t", "function own_init(id, a) AddSegment(id, 1, a, 0, 0) end\n"
                 "function t_init() AddObject('own', 1, 1, 33) end\n");
    Map().LoadMap("t");
    ASSERT_EQ(Object(0).SegmentList.Count(), 1);
    EXPECT_EQ(Object(0).SegmentList.ValueAtIndex(0)->MP->X, 33);
}

// All loads share one Lua state and rerun the chunk, so "loads" counts two loads of "first" and
// "second" sees that count.
TEST_F(Scripts, GlobalsSurviveReloadsAndTheNextMap) {
    MapFile("first", "loads = (loads or 0) + 1\nfunction first_init() end\n");
    MapFile("second", "function second_init() seen = loads end\n");
    Map().LoadMap("first");
    Map().LoadMap("first");
    Map().LoadMap("second");
    EXPECT_EQ(Global("loads"), "2");
    EXPECT_EQ(Global("seen"), "2");
}

TEST_F(Scripts, PlayerAndClockAsTheScriptsSeeThem) {
    KindFile("clock", "function clock_init() kind_ms = GetMilliseconds() end\n");
    Game->Inputs->Milliseconds = 123456;
    LoadBody("x0 = GetPlayerX() SetPlayerPosition(40.5, 61.5) x1, y1 = GetPlayerX(), GetPlayerY()\n"
             "map_ms = GetMilliseconds() AddObject('clock', 1, 0) map_ms2 = GetMilliseconds()");
    // Player coordinates come back through the int rule: 40.5 gives 40 and 61.5 gives 62.
    // GetMilliseconds returns Inputs->Milliseconds and does not move during a load.
    EXPECT_EQ(Global("x0"), "0");
    EXPECT_EQ(Global("x1"), "40");
    EXPECT_EQ(Global("y1"), "62");
    EXPECT_EQ(Global("map_ms"), "123456");
    EXPECT_EQ(Global("kind_ms"), "123456");
    EXPECT_EQ(Global("map_ms2"), "123456");
    // A reload sees the player where it was before.
    StateIngame->Player->Position.Init(300, 7);
    Map().LoadMap("t");
    EXPECT_EQ(Global("x0"), "300");
}

TEST_F(Scripts, UnknownIdsAndTagIndicesNeverFail) {
    // On an empty map, then on a map whose object 1 has a segment and a sprite.
    const char* calls =
        "AddSegment(9, 1, 0, 0, 0) UpdateObject(9, 1) UpdateSegment(9, 1, 0, 0, 0) UpdateSegment(1, 9, 0, 0, 0)\n"
        "SetObjectUpdate(9, 1) SetObjectVisibility(9, 0) AddSprite(9, 1, 'x.png', 0, 0, 0)\n"
        "UpdateSprite(9, 1, 0, 0, 0) UpdateSprite(1, 9, 5, 5, 5) AddTextSprite(9, 1, 'x', 0, 0, 0)\n"
        "r = table.concat({GetSegInfo(9, 1, 0), GetSegInfo(1, 9, 0), GetObjectTags(9, 0), GetObjectTags(1, 1),\n"
        "                  GetObjectTags(1, -1), GetObjectTags(1, 2147483647)}, ',')\n";
    // Calls with an unknown object ID, segment ID, sprite ID or tag index change nothing and
    // return 0. Even tag index 2147483647 does not fail.
    LoadBody(calls);
    EXPECT_EQ(Global("r"), "0,0,0,0,0,0");
    LoadBody(std::string("AddObject('k', 1, 1, 42) AddSegment(1, 1, 10, 10, 0) AddSprite(1, 1, 'x.png', 3, 3, 0)\n") + calls);
    EXPECT_EQ(Global("r"), "0,0,0,0,0,0");
    TObject& object = Object(0);
    EXPECT_EQ(object.Tags, std::vector<int>{42});
    EXPECT_EQ(object.SegmentList.ValueAtIndex(0)->MP->X, 10);
    EXPECT_EQ(object.SpriteList.Count(), 1);
    EXPECT_EQ(object.SpriteList.ValueAtIndex(0)->Position->X, 3);
    // AddSprite with a missing image file still adds the sprite, with a null image.
    EXPECT_EQ(object.SpriteList.ValueAtIndex(0)->Img, nullptr);  // no such image file
    EXPECT_EQ(lua_gettop(LuaState), 0);
}

TEST_F(Scripts, StackStaysBalancedThroughFailingEntries) {
    KindFile("noupdate", "function noupdate_init(id) SetObjectUpdate(id, 1) end\n");
    KindFile("throws", "function throws_init(id) SetObjectUpdate(id, 1) end\n"
                       "function throws_update(id) error('boom') end\n");
    KindFile("badarg", "function badarg_init(id) SetObjectUpdate(id, 1) end\n"
                       "function badarg_update(id, a) UpdateObject(id) GetSegInfo() end\n");
    KindFile("returns", "function returns_init(id) SetObjectUpdate(id, 1) end\n"
                        "function returns_update(id) return 1, 2, 3 end\nreturn 'chunk', 'values'\n");
    MapFile("t", "function t_init() AddObject('noupdate', 1, 0) AddObject('throws', 2, 0)\n"
                 "AddObject('badarg', 3, 1, 5) AddObject('returns', 4, 0) end\nreturn 1, 2\n");
    MapFile("notfn", "notfn_init = 7\n");
    MapFile("raises", "error('chunk fails')\n");
    MapFile("syntax", "function syntax_init(");
    // The loads cover an init that is no function, a failing chunk, a syntax error, a missing
    // file, and chunks that return values. The stack must end empty after each.
    for (const char* name : {"notfn", "raises", "syntax", "missing", "t"}) {
        Map().LoadMap(name);
        EXPECT_EQ(lua_gettop(LuaState), 0) << name;
    }
    ASSERT_EQ(Map().ObjectList.Count(), 4);
    // A thousand updates run through a missing update function, one that raises, one with bad
    // arguments, and one that returns values, and no stack slot may leak.
    for (int i = 0; i < 1000; ++i) Map().Update();
    EXPECT_EQ(lua_gettop(LuaState), 0);
    // The failing UpdateObject(id) call leaves object 3's tag 5 unchanged.
    EXPECT_EQ(Object(2).Tags, std::vector<int>{5});
}

// Each nested init holds one more of Lua's C levels, of which a state has 199 (LUAI_MAXCCALLS is
// 200). The map's init holds the first, so 198 inits nest inside it before a call fails.
TEST_F(Scripts, EndlessAddObjectRecursionEndsQuietlyAtLuasDepth) {
    KindFile("loop", "function loop_init(id) deepest = id AddObject('loop', id + 1, 0) end\n");
    // The failure at the depth limit ends only the innermost call, and the map script still
    // reaches "after".
    LoadBody("AddObject('loop', 1, 0) after = 1");
    EXPECT_EQ(Global("after"), "1");
    EXPECT_EQ(Global("deepest"), "198");
    EXPECT_EQ(lua_gettop(LuaState), 0);
}

TEST_F(Scripts, NestedAddObjectBuildsEveryObject) {
    KindFile("parent", "function parent_init(id, n) for i = 1, n do AddObject('child', id * 10 + i, 1, i) end\n"
                       "AddSegment(id, 1, 1, 1, 0) end\n");
    KindFile("child", "function child_init(id, t) AddSegment(id, 1, t, t, 0) end\n");
    // Objects are appended in call order: the parent first, then children 11 to 13 during its
    // init. The parent's AddSegment after the loop still finds the parent by ID 1.
    LoadBody("AddObject('parent', 1, 1, 3)");
    ASSERT_EQ(Map().ObjectList.Count(), 4);
    const int ids[] = {1, 11, 12, 13};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Object(i).ID, ids[i]);
        EXPECT_EQ(Object(i).SegmentList.Count(), 1) << "object " << ids[i];
    }
}

// Text sprites draw on the back buffer, so this one needs the window.
TEST_F(Scripts, TextSpriteIsTheTextOnAGreyBox) {
    // AutoMidHandle centres the text image, and the grey clear colour becomes its background.
    ASSERT_TRUE(platform::Graphics(1024, 768));
    platform::AutoMidHandle(true);
    platform::SetClsColor(90, 90, 90);
    platform::Cls();
    LoadBody("AddObject('k', 1, 0) AddTextSprite(1, 1, 'Hallo', 100, 50, 30) AddTextSprite(1, 2, '', 0, 0, 0)");
    TObject& object = Object(0);
    ASSERT_EQ(object.SpriteList.Count(), 2);
    const TSprite& text = *object.SpriteList.ValueAtIndex(0);
    ASSERT_NE(text.Img, nullptr);
    EXPECT_EQ(text.Img->width, platform::TextWidth("Hallo"));
    // The image is exactly as wide as the text and five pixels taller than it.
    EXPECT_EQ(text.Img->height, platform::TextHeight("Hallo") + 5);
    EXPECT_EQ(text.Img->handle_x, text.Img->width * 0.5f);
    EXPECT_EQ(text.Position->X, 100);
    EXPECT_EQ(text.Rotation, 30);
    // The bottom rows are background only: opaque grey.
    const auto& pixels = text.Img->frames.at(0);
    // The last pixel is the bottom-right corner, inside the five rows below the text.
    uint32_t corner = pixels.back();
    const uint8_t* rgba = reinterpret_cast<const uint8_t*>(&corner);
    EXPECT_EQ(rgba[0], 90);
    EXPECT_EQ(rgba[1], 90);
    EXPECT_EQ(rgba[2], 90);
    EXPECT_EQ(rgba[3], 255);
    // Some pixel of the text differs from the grey.
    bool drawn = false;
    // The text counts as drawn if any pixel differs from the corner's grey.
    for (uint32_t p : pixels) drawn = drawn || p != corner;
    EXPECT_TRUE(drawn);
    // The back buffer is cleared again afterwards.
    auto back = platform::ReadBackBuffer(0, 0, 1, 1);
    // Only the red byte of the top-left back-buffer pixel is checked against the clear grey.
    EXPECT_EQ(back[0], 90);
    EXPECT_EQ(object.SpriteList.ValueAtIndex(1)->Img, nullptr);  // empty text: no image
}

}  // namespace
