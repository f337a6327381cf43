/*
 * Checks the platform's file layer: reading lines with ReadStream, and saving through WriteStream
 * and WriteWholeFile. A save writes into a hidden temporary beside the file, named "." + file name
 * + ".~replacing~" + six characters, and only at Close puts the new bytes in the file's place; it
 * leaves the file untouched when the bytes are already there, and whole when a step fails. Each
 * save also sweeps the file's temporaries that no live process has locked, and a failed save
 * leaves its cause in SaveError. Helper processes run from PROBE_PATH lock temporaries, get killed
 * mid-write or print. FileType, RealPath, ReadDir, TextToInt and standard out follow.
 */
#include "platform/stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "child.h"
#include "tests/mount.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Each test works in a folder of its own, named after the test and emptied at SetUp, so leftovers
// of an earlier run do not count.
class StreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(TEST_BINARY_DIR) / "platform_stream_files" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Binary streams keep bytes as given, so CR and NUL reach the file untranslated.
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    // A missing file reads as an empty string.
    std::string Get(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The names are sorted so that comparisons do not depend on directory order.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Names beginning with "." anywhere in the folder: what writes left beside their files.
    int Temporaries() const {
        int count = 0;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) count += e.path().filename().string()[0] == '.';
        return count;
    }

    fs::path dir_;
};

// Stops at Eof, so Eof must turn true right after the last line's end: for A, LF, B, LF, an Eof
// that came late would add a third, empty line.
std::vector<std::string> ReadAllLines(TStream& in) {
    std::vector<std::string> lines;
    while (!in.Eof()) lines.push_back(in.ReadLine());
    return lines;
}

using Lines = std::vector<std::string>;

// Worked case: A, CR, B, LF reads as the single line AB, since every CR is dropped wherever it
// stands; a NUL ends a line just as a LF does.
TEST_F(StreamTest, LinesEndAtLineFeedNulOrEndAndDropEveryCarriageReturn) {
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"LF ends", "A\nB\n", {"A", "B"}},
        {"CR LF ends", "A\r\nB\r\n", {"A", "B"}},
        {"no final end", "A\r\nB", {"A", "B"}},
        {"empty middle line", "A\n\nB", {"A", "", "B"}},
        {"single LF", "\n", {""}},
        {"empty file", "", {}},
        {"CR inside a line", "A\rB\n", {"AB"}},
        {"NUL ends a line", std::string("A\0B", 3), {"A", "B"}},
        {"Latin-1 byte kept", "\xE4\n", {"\xE4"}},
        {"spaces kept", " a b \n", {" a b "}},
    };
    for (const auto& c : cases) {
        Put("lines.txt", c.bytes);
        auto in = ReadStream(Path("lines.txt"));
        ASSERT_TRUE(in) << c.name;
        EXPECT_EQ(ReadAllLines(*in), c.lines) << c.name;
        // A read after the end returns an empty string rather than failing.
        EXPECT_EQ(in->ReadLine(), "") << c.name << ": reading past the end";
    }
}

TEST_F(StreamTest, ReadStreamRefusesMissingFilesAndFolders) {
    EXPECT_FALSE(ReadStream(Path("missing.txt")));
    EXPECT_FALSE(ReadStream(dir_.string()));
}

TEST_F(StreamTest, WrittenLinesEndWithCarriageReturnLineFeedAndBackslashesAreFolders) {
    fs::create_directories(dir_ / "maps" / "times");
    std::string path = dir_.string() + "\\maps\\times\\a_b.txt";
    auto out = WriteStream(path);
    ASSERT_TRUE(out);
    out->WriteLine("1234");
    // The byte E4 reaches the file unchanged, unlike standard out, which turns it into UTF-8.
    out->WriteLine("\xE4");
    out->Close();
    EXPECT_EQ(Get("maps/times/a_b.txt"), "1234\r\n\xE4\r\n");

    auto in = ReadStream(path);
    ASSERT_TRUE(in);
    EXPECT_EQ(ReadAllLines(*in), (Lines{"1234", "\xE4"}));
}

TEST_F(StreamTest, WriteReplacesTheWholeFileOnlyWhenClosed) {
    Put("t.txt", "an old and much longer content\r\n");
    {
        auto out = WriteStream(Path("t.txt"));
        ASSERT_TRUE(out);
        // Until Close the old file stays whole, while the new bytes wait beside it.
        out->WriteLine("7");
        EXPECT_EQ(Get("t.txt"), "an old and much longer content\r\n") << "replaced before Close";
        out->Close();
        // A line written after Close is dropped, so the file holds only 7.
        out->WriteLine("after close");
    }
    EXPECT_EQ(Get("t.txt"), "7\r\n");
    EXPECT_EQ(Entries(), (Lines{"t.txt"})) << "the file written beside it is gone";
}

TEST_F(StreamTest, WriterDestroyedWithoutCloseStillCompletesTheFile) {
    // The writer is a temporary destroyed at the end of this statement, and its destructor
    // finishes the file.
    WriteStream(Path("t.txt"))->WriteLine("x");
    EXPECT_EQ(Get("t.txt"), "x\r\n");
}

TEST_F(StreamTest, ReplacedFileKeepsItsPermissions) {
    Put("t.txt", "old");
    ::chmod(Path("t.txt").c_str(), 0640);
    // A writer closed with no lines still replaces old with an empty file, and the new file keeps
    // the mode 0640.
    WriteStream(Path("t.txt"))->Close();
    struct stat st;
    ASSERT_EQ(::stat(Path("t.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(StreamTest, WriteStreamIsNullWhereNoFileCanBeMade) {
    EXPECT_FALSE(WriteStream(Path("no/such/folder/t.txt")));
    fs::create_directories(dir_ / "folder");
    // A folder at the path refuses the writer and is left a folder.
    EXPECT_FALSE(WriteStream(Path("folder")));
    EXPECT_EQ(FileType(Path("folder")), FILETYPE_DIR);
}

TEST_F(StreamTest, WholeFileWriteReportsSuccessAndFailure) {
    Put("bytes.dat", "old");
    // The length, not a NUL, ends the bytes, so the NUL in the middle is written.
    EXPECT_TRUE(WriteWholeFile(Path("bytes.dat"), "\x01\x00\x02", 3));
    EXPECT_EQ(Get("bytes.dat"), std::string("\x01\x00\x02", 3));
    EXPECT_FALSE(WriteWholeFile(Path("missing/bytes.dat"), "x", 1));
}

TEST_F(StreamTest, WriterKilledMidWriteLeavesTheOldFileWhole) {
    std::string old(3000, 'o');
    Put("db.dat", old);
    // The probe begins a write, reports writing, and is then killed mid-write; Wait gives -1 for a
    // killed child.
    Child writer({PROBE_PATH, "write", Path("db.dat")});
    ASSERT_GT(writer.pid, 0);
    ASSERT_EQ(writer.Read(9), "writing\r\n") << "the writer never got going";
    ::kill(writer.pid, SIGKILL);
    EXPECT_EQ(writer.Wait(), -1);
    // The old 3000 bytes are all still there.
    EXPECT_EQ(Get("db.dat"), old);
}

TEST_F(StreamTest, BytesEqualToTheFilesLeaveItUntouched) {
    struct Case {
        const char* name;
        std::string present;  // empty name: no file
        std::string written;
        bool untouched;
    } cases[] = {
        {"same line", "7\r\n", "7\r\n", true},
        {"same empty file", "", "", true},
        {"same bytes with a NUL", std::string("\xFF\0\x01", 3), std::string("\xFF\0\x01", 3), true},
        {"one byte differs", "7\r\n", "8\r\n", false},
        {"written bytes are a prefix", "7\r\n1\r\n", "7\r\n", false},
        {"present bytes are a prefix", "7\r\n", "7\r\n1\r\n", false},
    };
    // Written bytes equal to the present ones must keep the file; any difference, including a
    // prefix either way, replaces it.
    for (const auto& c : cases) {
        Put("t.txt", c.present);
        // An old time, so that a rewrite within the same clock tick still shows.
        timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Path("t.txt").c_str(), old_times, 0), 0);
        struct stat before, after;
        ASSERT_EQ(::stat(Path("t.txt").c_str(), &before), 0);
        EXPECT_TRUE(WriteWholeFile(Path("t.txt"), c.written.data(), c.written.size())) << c.name;
        ASSERT_EQ(::stat(Path("t.txt").c_str(), &after), 0);
        EXPECT_EQ(Get("t.txt"), c.written) << c.name;
        // Untouched means the same inode and the same old modification time: a rewrite in place
        // would keep the inode but change the time, and a replacement changes the inode.
        bool same_file = before.st_ino == after.st_ino && after.st_mtim.tv_sec == before.st_mtim.tv_sec;
        EXPECT_EQ(same_file, c.untouched) << c.name;
        // Neither outcome leaves a temporary behind.
        EXPECT_EQ(Entries(), (Lines{"t.txt"})) << c.name;
    }
    // The same through a stream of lines, as the times files are written.
    Put("t.txt", "1234\r\n0\r\n");
    auto out = WriteStream(Path("t.txt"));
    ASSERT_TRUE(out);
    struct stat before, after;
    ASSERT_EQ(::stat(Path("t.txt").c_str(), &before), 0);
    out->WriteLine("7");
    out->WriteLine("1");
    out->Close();
    ASSERT_EQ(::stat(Path("t.txt").c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "new bytes make a new file";
    // The same lines a second time match the file just written, so its inode, still held in after,
    // stays the same.
    ASSERT_TRUE(out = WriteStream(Path("t.txt")));
    out->WriteLine("7");
    out->WriteLine("1");
    out->Close();
    ASSERT_EQ(::stat(Path("t.txt").c_str(), &before), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "the same lines again";
}

// Only names with the writer's own marker are its temporaries; files that a person named like
// one (".db.dat.backup") stay. The sweep runs also when the bytes are already there.
TEST_F(StreamTest, AWriteSweepsTheFilesTemporariesThatNoLiveWriterHolds) {
    // A temporary of t.txt is this prefix plus exactly six letters or digits; each kept name
    // differs in one part: five or seven characters, a dash, another marker, another file, or no
    // leading dot.
    const std::string kTemp = ".t.txt.~replacing~";
    const Lines kept = {
        ".t.txt.AbC123",  // a person's files, beside it
        ".t.txt.backup",
        ".t.txt.notes1",
        kTemp + "AbC12",  // not six characters
        kTemp + "AbC1234",
        kTemp + "AbC12-",
        ".t.txt.~replacing-AbC123",
        ".t.txtx.~replacing~AbC123",  // another file's
        ".u.txt.~replacing~AbC123",
        "t.txt.~replacing~AbC123",  // not hidden
    };
    // The second round writes bytes equal to the file's, which shows that the sweep runs even when
    // nothing is replaced.
    for (const char* present : {"old", "new"}) {  // "new": the bytes written are there already
        SCOPED_TRACE(present);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Put("t.txt", present);
        Put(kTemp + "held01", "a live writer's");
        // The probe locks this temporary and reports locked; while the probe lives, the sweep must
        // leave that temporary in place.
        Child holder({PROBE_PATH, "lock", Path(kTemp + "held01")});
        ASSERT_GT(holder.pid, 0);
        ASSERT_EQ(holder.Read(8), "locked\r\n");
        for (const auto& name : kept) Put(name, "keep");
        // Two unlocked temporaries of the right form, which the write must remove.
        Put(kTemp + "AbC123", "a killed write's");
        Put(kTemp + "000000", "another killed write's");
        ASSERT_TRUE(WriteWholeFile(Path("t.txt"), "new", 3));
        Lines want = kept;
        want.push_back(kTemp + "held01");  // held by a running process
        want.push_back("t.txt");
        std::sort(want.begin(), want.end());
        EXPECT_EQ(Entries(), want);
        EXPECT_EQ(Get(kTemp + "held01"), "a live writer's");
        for (const auto& name : kept) EXPECT_EQ(Get(name), "keep") << name;

        // Once its process is gone nothing holds it any more.
        ::kill(holder.pid, SIGKILL);
        holder.Wait();
        ASSERT_TRUE(WriteWholeFile(Path("t.txt"), "new", 3));
        EXPECT_FALSE(fs::exists(dir_ / (kTemp + "held01")));
        EXPECT_EQ(Get("t.txt"), "new");
    }
}

// The writer tells its caller whether the file was replaced; the old file stays when not.
TEST_F(StreamTest, CloseReportsWhetherTheFileWasReplaced) {
    struct Case {
        const char* name;
        const char* old;                  // the file's bytes before
        std::function<void()> meanwhile;  // between opening and closing the writer
        bool replaced;
    } cases[] = {
        {"new bytes", "old", [] {}, true},
        {"the bytes were there already", "new\r\n", [] {}, true},
        {"the folder is gone", "old", [this] { fs::remove_all(dir_ / "sub"); }, false},
        {"the file became a folder", "old", [this] {
             fs::remove(dir_ / "sub" / "t.txt");
             fs::create_directories(dir_ / "sub" / "t.txt" / "x");
         }, false},
    };
    // The second case shows that equal bytes count as replaced as well; the last two take away the
    // folder, or the file's place, between opening and Close.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "sub");
        fs::create_directories(dir_ / "sub");
        Put("sub/t.txt", c.old);
        auto out = WriteStream(Path("sub/t.txt"));
        ASSERT_TRUE(out);
        out->WriteLine("new");
        c.meanwhile();
        EXPECT_EQ(out->Close(), c.replaced);
        // A repeated Close returns the first result again.
        EXPECT_EQ(out->Close(), c.replaced) << "asked again";
        if (c.replaced) {
            EXPECT_EQ(Get("sub/t.txt"), "new\r\n");
        }
    }
}

// Files longer than these bytes cannot be written while it lives (writes fail, no signal).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the
        // process.
        old_signal_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, old_signal_);
    }

private:
    rlimit saved_;
    sighandler_t old_signal_;
};

// A save that fails names why: where the writer cannot be opened, and where the file cannot be
// written or replaced at Close. The old file stays and nothing is left beside it.
TEST_F(StreamTest, AFailedSaveNamesItsCause) {
    struct Case {
        const char* name;
        std::string file;                 // in the test's folder
        std::function<void()> before;     // before the writer is opened
        std::function<void()> meanwhile;  // between opening and closing it
        const char* cause;
    } cases[] = {
        {"no folder", "none/t.txt", [] {}, [] {}, "No such file or directory"},
        {"a file in the folder's place", "file/t.txt", [this] { Put("file", "x"); }, [] {}, "Not a directory"},
        {"a folder in the file's place", "t.txt", [this] { fs::create_directories(dir_ / "t.txt"); }, [] {},
         "Is a directory"},
        {"a name past the limit", std::string(256, 'n'), [] {}, [] {}, "File name too long"},
        {"the file became a folder", "t.txt", [] {}, [this] {
             fs::remove(dir_ / "t.txt");
             fs::create_directories(dir_ / "t.txt" / "x");
         }, "Is a directory"},
        {"the folder is gone", "sub/t.txt", [this] { fs::create_directories(dir_ / "sub"); },
         [this] { fs::remove_all(dir_ / "sub"); }, "No such file or directory"},
    };
    // Each case starts from an empty folder; the causes are the C library's texts for ENOENT,
    // ENOTDIR, EISDIR and ENAMETOOLONG.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.before();
        auto out = WriteStream(Path(c.file));
        // Where WriteStream already fails, out is null and the cause comes from opening; the cases
        // that change the folder meanwhile need an open writer so that the failure comes at Close.
        if (out) {
            out->WriteLine("new");
            c.meanwhile();
            EXPECT_FALSE(out->Close());
        }
        EXPECT_EQ(SaveError(), c.cause);
        // Neither kind of failure leaves a dot-named file behind.
        EXPECT_EQ(Temporaries(), 0);
    }

    // A write that fails: the file may not grow past 2 bytes.
    Put("t.txt", "ol");
    {
        // With a 2-byte limit the old two bytes fit, but writing the three bytes of new fails.
        FileSizeLimit limit(2);
        EXPECT_FALSE(WriteWholeFile(Path("t.txt"), "new", 3));
    }
    EXPECT_EQ(SaveError(), "File too large");
    EXPECT_EQ(Get("t.txt"), "ol");
    EXPECT_EQ(Entries(), (Lines{"t.txt"}));

    // A save that succeeds leaves the last cause as it was.
    ASSERT_TRUE(WriteWholeFile(Path("t.txt"), "new", 3));
    EXPECT_EQ(SaveError(), "File too large");
}

TEST_F(StreamTest, ASaveOnAReadOnlyOrFullFileSystemNamesItsCause) {
    // kMountCauses pairs a kind of mount with the cause that a save onto it must name; GTEST_SKIP
    // ends the whole test wherever mounting is not allowed.
    for (const auto& [kind, cause] : kMountCauses) {
        SCOPED_TRACE(cause);
        fs::remove_all(dir_ / "sub");
        fs::create_directories(dir_ / "sub");
        Put("sub/t.txt", "old");
        TestMount mount(Path("sub"), kind);
        if (!mount.Ready()) GTEST_SKIP() << "no right to mount here";
        const std::string before = Get("sub/t.txt");
        EXPECT_FALSE(WriteWholeFile(Path("sub/t.txt"), "new", 3));
        EXPECT_EQ(SaveError(), cause);
        EXPECT_EQ(Get("sub/t.txt"), before) << "the old file stays";
        EXPECT_EQ(Temporaries(), 0);
    }
}

// Every name that fits saves. A temporary's name has 19 bytes more than its file's, so for a
// long name it keeps only the name's first 236 bytes: "." + those + ".~replacing~" + six
// letters make 255. What a killed write left under that name is swept as for short names.
TEST_F(StreamTest, NamesUpToTheLimitSaveAndSweepTheirTemporaries) {
    // The lengths straddle 236, where the temporary first cuts the name, and reach 255, the
    // longest name that fits; substr(0, 236) gives the whole name when it is shorter.
    for (size_t length : {1, 200, 232, 233, 236, 237, 240, 251, 254, 255}) {
        SCOPED_TRACE(length);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string name(length, 'n');
        Put("." + name.substr(0, 236) + ".~replacing~AbC123", "a killed write's");
        ASSERT_TRUE(WriteWholeFile(Path(name), "new", 3)) << SaveError();
        EXPECT_EQ(Get(name), "new");
        // Only the name remains, so the stale temporary under the cut name was swept.
        EXPECT_EQ(Entries(), (Lines{name}));
    }
    EXPECT_FALSE(WriteWholeFile(Path(std::string(256, 'n')), "new", 3));
    EXPECT_EQ(SaveError(), "File name too long");
}

// Long names that differ only past the part their temporaries keep share the sweep, which
// still leaves a temporary that a live writer holds.
TEST_F(StreamTest, LongNamesAlikeNeverSweepALiveWritersTemporary) {
    // Every name that starts with 236 n's has its temporaries under this prefix, so b shares the
    // prefix with the held temporary.
    const std::string cut = "." + std::string(236, 'n') + ".~replacing~";
    const std::string b = std::string(250, 'n') + "b.txt";  // and a writer of ...a.txt holds one
    Put(cut + "held01", "a live writer's");
    Child holder({PROBE_PATH, "lock", Path(cut + "held01")});
    ASSERT_GT(holder.pid, 0);
    ASSERT_EQ(holder.Read(8), "locked\r\n");
    Put(cut + "AbC123", "a killed write's");
    ASSERT_TRUE(WriteWholeFile(Path(b), "new", 3)) << SaveError();
    EXPECT_EQ(Entries(), (Lines{cut + "held01", b}));
}

// Two threads write the file 60 times each, with 1 to 7 bytes; every write must succeed and only
// t.txt may remain, so neither sweep takes the other's temporary while it is in use.
TEST_F(StreamTest, WritersOfOneFileAtOnceNeverSweepEachOthersTemporaries) {
    constexpr int kWrites = 60;
    auto writer = [this](char mark, int* failures) {
        for (int i = 0; i < kWrites; ++i) {
            std::string bytes(1 + i % 7, mark);
            if (!WriteWholeFile(Path("t.txt"), bytes.data(), bytes.size())) ++*failures;
        }
    };
    int failures_a = 0, failures_b = 0;
    std::thread a(writer, 'a', &failures_a), b(writer, 'b', &failures_b);
    a.join();
    b.join();
    EXPECT_EQ(failures_a, 0);
    EXPECT_EQ(failures_b, 0);
    EXPECT_EQ(Entries(), (Lines{"t.txt"}));
}

TEST_F(StreamTest, FileTypeTellsFilesFromFolders) {
    Put("f.txt", "");
    fs::create_directories(dir_ / "d");
    struct Case {
        std::string path;
        int type;
    } cases[] = {
        {Path("f.txt"), FILETYPE_FILE},
        {Path("d"), FILETYPE_DIR},
        {dir_.string() + "\\d\\", FILETYPE_DIR},
        {Path("none"), FILETYPE_NONE},
        {"", FILETYPE_NONE},
    };
    // A backslash path with a trailing separator still names the folder, and an empty path names
    // nothing.
    for (const auto& c : cases) EXPECT_EQ(FileType(c.path), c.type) << c.path;
}

TEST_F(StreamTest, RealPathIsAbsoluteAndTidy) {
    std::string cwd = fs::current_path().string();
    // Backslashes become slashes, relative paths join the working folder, dot and dot-dot parts
    // go, and a trailing slash goes except for the root; the paths need not exist.
    EXPECT_EQ(RealPath("mappacks\\"), cwd + "/mappacks");
    EXPECT_EQ(RealPath("a\\b\\..\\c"), cwd + "/a/c");
    EXPECT_EQ(RealPath("/x/./y/"), "/x/y");
    EXPECT_EQ(RealPath("/"), "/");
}

TEST_F(StreamTest, ReadDirListsEntriesWithoutDotsAndNothingForMissingFolders) {
    Put("a.txt", "");
    Put("Quickhop Rabbit", "");
    fs::create_directories(dir_ / "sub");
    // A trailing backslash is allowed, the dot entries are left out, and a missing folder or a
    // file lists nothing.
    auto names = ReadDir(dir_.string() + "\\");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Lines{"Quickhop Rabbit", "a.txt", "sub"}));
    EXPECT_TRUE(ReadDir(Path("missing")).empty());
    EXPECT_TRUE(ReadDir(Path("a.txt")).empty());
}

// Spaces, tabs and CRs in front are skipped, a sign may come before the digits, $ starts hex and %
// starts binary, and reading stops at the first character that is no digit of the base, so %102
// reads binary 10, which is 2. Values wrap modulo 2^32: 4294967297 is 2^32 + 1 and reads as 1.
TEST(TextToInt, FollowsTheTextToIntegerRule) {
    struct Case {
        std::string text;
        int value;
    } cases[] = {
        {"1234", 1234},
        {"  -12x", -12},
        {"\t\r 5", 5},
        {"+7", 7},
        {"-0", 0},
        {"$ff", 255},
        {"$FF", 255},
        {"-$10", -16},
        {"%101", 5},
        {"%102", 2},
        {"$", 0},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        {"1 2", 1},
        {"2147483647", 2147483647},
        {"2147483648", -2147483647 - 1},
        {"4294967297", 1},
        {"-2147483649", 2147483647},
        {"$100000001", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(StandardOut, WritesLatin1AsUtf8LinesThatReachAPipeAtOnce) {
    // "abc", the byte 228, the bytes 195 164
    Child probe({PROBE_PATH, "print", "616263", "e4", "c3a4"});
    // The probe prints the bytes of each hex argument as a line on standard out.
    ASSERT_GT(probe.pid, 0);
    // The probe is still running (it waits for its input to close), so these bytes were flushed.
    EXPECT_EQ(probe.Read(5), "abc\r\n");
    // The single byte E4, taken as Latin-1, comes out as the two bytes C3 A4.
    EXPECT_EQ(probe.Read(4), "\xC3\xA4\r\n");
    // C3 A4 are two Latin-1 characters, so each one becomes two bytes of UTF-8.
    EXPECT_EQ(probe.Read(6), "\xC3\x83\xC2\xA4\r\n");
    probe.CloseInput();
    EXPECT_EQ(probe.Wait(), 0);
    // After the exit, the pipe holds nothing more.
    EXPECT_EQ(probe.Read(1), "");
}

}  // namespace
