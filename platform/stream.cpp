#include "platform/stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string_view>

namespace platform {

std::string NativePath(const std::string& path) {
    std::string native = path;
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return native;
}

namespace {
thread_local std::string g_load_error;
thread_local std::string g_save_error;

bool FailSave(std::string why) {
    g_save_error = std::move(why);
    return false;
}

bool FailSave(int error) { return FailSave(std::strerror(error)); }
}  // namespace

const std::string& LoadError() { return g_load_error; }

const std::string& SaveError() { return g_save_error; }

std::nullptr_t FailLoad(std::string why) {
    g_load_error = std::move(why);
    return nullptr;
}

namespace {

int OpenRegularFile(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer, and some devices wait as well.
    int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        FailLoad(std::strerror(errno));
        return -1;
    }
    struct stat st;
    const char* refused = ::fstat(fd, &st) != 0 ? std::strerror(errno)
                          : S_ISDIR(st.st_mode) ? std::strerror(EISDIR)
                          : !S_ISREG(st.st_mode) ? "not a regular file"
                                                 : nullptr;
    if (refused) {
        FailLoad(refused);
        ::close(fd);
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

class FileReader : public TStream {
public:
    FileReader(FILE* file, size_t most_bytes) : file_(file), left_(most_bytes) {}
    ~FileReader() override { Close(); }

    bool Eof() override {
        if (!file_) return true;
        if (left_ == 0) return AtBound();
        int c = std::getc(file_);
        if (c == EOF) return true;
        std::ungetc(c, file_);
        return false;
    }

    std::string ReadLine() override {
        std::string line;
        if (!file_) return line;
        for (int c = Next(); c != EOF && c != '\n' && c != '\0'; c = Next()) {
            if (c != '\r') line += static_cast<char>(c);
        }
        return line;
    }

    bool Cut() override { return cut_; }

    void Close() override {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

private:
    int Next() {
        if (left_ == 0) {
            AtBound();
            return EOF;
        }
        int c = std::getc(file_);
        if (c != EOF) --left_;
        return c;
    }

    // The end as far as this reader goes; a file that goes on past it is cut.
    bool AtBound() {
        if (!cut_) {
            int c = std::getc(file_);
            cut_ = c != EOF;
            if (cut_) std::ungetc(c, file_);
        }
        return true;
    }

    FILE* file_;
    size_t left_;
    bool cut_ = false;
};

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;  // write makes no progress: nothing more would get through
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads up to size bytes; fewer only at the end of the file. -1 on an error.
ssize_t ReadUpTo(int fd, char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// The new file keeps the old one's permissions, or gets the usual ones for a new file.
void SetModeFor(int fd, const std::string& target) {
    struct stat old;
    if (::stat(target.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
        return;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the rename itself last through a power cut.
void SyncFolderOf(const std::string& path) {
    std::string folder = FolderOf(path);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// True when the file is a regular file that holds exactly these bytes.
bool HoldsBytes(const std::string& path, const std::string& bytes) {
    auto held = ReadWholeFile(path);
    return held && std::string_view(reinterpret_cast<const char*>(held->data()), held->size()) == bytes;
}

// The longest name that the folder takes: 255 bytes on the usual file systems, less on some.
size_t NameMaxOf(const std::string& folder) {
    long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return most > 0 ? static_cast<size_t>(most) : NAME_MAX;
}

// Temporaries are "." + name + kTempMarker + six letters or digits (mkstemp's), beside the
// file: the marker keeps the sweep off files a person named, such as ".db.dat.backup".
// Each one is locked by its writer for as long as that writer lives: the lock goes with
// the process, so a temporary that nobody holds was left by a write that was killed.
constexpr std::string_view kTempMarker = ".~replacing~";
constexpr size_t kTempLetters = 6;

// What a temporary's name starts with. A name too long to take the rest is cut short, so
// that every name which fits has temporaries that fit; files whose names share the cut part
// share a sweep, which is harmless, as only temporaries that nobody holds are swept.
std::string TempPrefix(const std::string& target) {
    const size_t extra = 1 + kTempMarker.size() + kTempLetters;
    const size_t most = NameMaxOf(FolderOf(target));
    const size_t room = most > extra ? most - extra : 0;
    return "." + NameOf(target).substr(0, room) + std::string(kTempMarker);
}

std::string TempPattern(const std::string& target) {
    return FolderOf(target) + TempPrefix(target) + std::string(kTempLetters, 'X');
}

bool IsTemp(const std::string& entry, const std::string& prefix) {
    if (entry.size() != prefix.size() + kTempLetters || entry.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(entry.begin() + prefix.size(), entry.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void RemoveIfStale(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && SameFile(held, named)) {
        ::unlink(path.c_str());
    }
    ::close(fd);
}

void RemoveStaleTemps(const std::string& target) {
    std::string folder = FolderOf(target), prefix = TempPrefix(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        if (IsTemp(entry->d_name, prefix)) stale.push_back(folder + entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& path : stale) RemoveIfStale(path);
}

// A new temporary for the target, locked; -1 when none can be made. A sweep by another
// writer may take a fresh temporary in the moment before it is locked: then make another.
int CreateTemp(const std::string& target, std::string& temp) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        temp = TempPattern(target);
        int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat held, named;
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked == 0 && ::fstat(fd, &held) == 0 && ::lstat(temp.c_str(), &named) == 0 &&
            SameFile(held, named)) {
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// Replaces the target with the bytes through a temporary renamed over it, so the target is
// always either the old file or the whole new one. Bytes equal to the present ones change
// nothing, not even the file's time: a game that stores the same time every frame costs a
// read and a look at the folder, not a write and an fsync. False with SaveError set.
bool ReplaceFile(const std::string& target, const std::string& bytes) {
    if (HoldsBytes(target, bytes)) {
        RemoveStaleTemps(target);
        return true;
    }
    std::string temp;
    int fd = CreateTemp(target, temp);
    if (fd < 0) return FailSave(errno);
    RemoveStaleTemps(target);
    SetModeFor(fd, target);
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    const int error = errno;
    if (!ok) ::unlink(temp.c_str());
    ::close(fd);  // only now: the lock keeps sweeps off the temporary until it is renamed
    if (!ok) return FailSave(error);
    SyncFolderOf(target);
    return true;
}

}  // namespace

TWriteStream::TWriteStream(std::string target) : target_(std::move(target)) {}

TWriteStream::~TWriteStream() { Close(); }

void TWriteStream::WriteLine(const std::string& line) {
    WriteBytes(line.data(), line.size());
    WriteBytes("\r\n", 2);
}

void TWriteStream::WriteBytes(const void* data, size_t size) {
    if (!open_ || failed_) return;
    try {
        bytes_.append(static_cast<const char*>(data), size);
    } catch (const std::bad_alloc&) {
        failed_ = true;
        bytes_ = std::string();
    }
}

bool TWriteStream::Close() {
    if (!open_) return committed_;
    open_ = false;
    committed_ = failed_ ? FailSave("out of memory") : ReplaceFile(target_, bytes_);
    bytes_ = std::string();
    return committed_;
}

namespace {

// Null, with SaveError set, where opening the file for writing would fail.
std::unique_ptr<TWriteStream> Refuse(int error) {
    FailSave(error);
    return nullptr;
}

std::unique_ptr<TWriteStream> OpenWriter(const std::string& path) {
    std::string target = NativePath(path);
    if (target.empty()) return Refuse(ENOENT);
    if (target.back() == '/') return Refuse(EISDIR);
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Refuse(EISDIR);
    // Renaming over a file would get past its own write protection; refuse as opening would.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) return Refuse(errno);
    std::string folder = FolderOf(target);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return Refuse(errno);
    if (NameOf(target).size() > NameMaxOf(folder)) return Refuse(ENAMETOOLONG);
    return std::make_unique<TWriteStream>(target);
}

}  // namespace

std::FILE* OpenRegularFileForReading(const std::string& path) {
    int fd = OpenRegularFile(path);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        FailLoad(std::strerror(errno));
        ::close(fd);
    }
    return file;
}

Stream ReadStream(const std::string& path, size_t most_bytes) {
    std::FILE* file = OpenRegularFileForReading(path);
    if (!file) return nullptr;
    return std::make_unique<FileReader>(file, most_bytes);
}

std::unique_ptr<TWriteStream> WriteStream(const std::string& path) { return OpenWriter(path); }

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
    int fd = OpenRegularFile(path);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes;
    try {
        std::vector<uint8_t> read;
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_size > 0) read.reserve(static_cast<size_t>(st.st_size));
        uint8_t chunk[1 << 14];
        ssize_t n;
        while ((n = ReadUpTo(fd, reinterpret_cast<char*>(chunk), sizeof chunk)) > 0) {
            read.insert(read.end(), chunk, chunk + n);
        }
        if (n == 0) bytes = std::move(read);
        if (n < 0) FailLoad(std::strerror(errno));
    } catch (const std::bad_alloc&) {
        FailLoad("out of memory");
    }
    ::close(fd);
    return bytes;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
    auto writer = OpenWriter(path);
    if (!writer) return false;
    writer->WriteBytes(data, size);
    return writer->Close();
}

void StandardOutWriteLine(const std::string& line) {
    std::string utf8;
    utf8.reserve(line.size() + 2);
    for (unsigned char c : line) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    utf8 += "\r\n";
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

int FileType(const std::string& path) {
    struct stat st;
    if (::stat(NativePath(path).c_str(), &st) != 0) return FILETYPE_NONE;
    if (S_ISREG(st.st_mode)) return FILETYPE_FILE;
    if (S_ISDIR(st.st_mode)) return FILETYPE_DIR;
    return FILETYPE_NONE;
}

std::string RealPath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(NativePath(path), ec).lexically_normal();
    std::string text = full.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::vector<std::string> ReadDir(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(NativePath(path).c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

namespace {
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

int TextToInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && text[i] == '%') {
        base = 2;
        ++i;
    }
    uint32_t value = 0;  // unsigned, so that digits past the Int range wrap
    for (; i < text.size(); ++i) {
        int digit = DigitValue(text[i]);
        if (digit >= static_cast<int>(base)) break;
        value = value * base + static_cast<uint32_t>(digit);
    }
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}

}  // namespace platform
