#include "platform/stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace platform {

std::string NativePath(const std::string& path) {
    std::string native = path;
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return native;
}

namespace {

class FileReader : public TStream {
public:
    explicit FileReader(FILE* file) : file_(file) {}
    ~FileReader() override { Close(); }

    bool Eof() override {
        if (!file_) return true;
        int c = std::getc(file_);
        if (c == EOF) return true;
        std::ungetc(c, file_);
        return false;
    }

    std::string ReadLine() override {
        std::string line;
        if (!file_) return line;
        for (int c = std::getc(file_); c != EOF && c != '\n' && c != '\0'; c = std::getc(file_)) {
            if (c != '\r') line += static_cast<char>(c);
        }
        return line;
    }

    void WriteLine(const std::string&) override {}
    void WriteBytes(const void*, size_t) override {}

    void Close() override {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

private:
    FILE* file_;
};

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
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

// Makes the rename itself last through a power cut.
void SyncFolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes beside the target and renames over it on Close, so the target is always either
// the old file or the whole new one.
class FileWriter : public TStream {
public:
    FileWriter(std::string target, std::string temp, int fd)
        : target_(std::move(target)), temp_(std::move(temp)), fd_(fd) {}
    ~FileWriter() override { Close(); }

    bool Eof() override { return true; }
    std::string ReadLine() override { return {}; }

    void WriteLine(const std::string& line) override {
        WriteBytes(line.data(), line.size());
        WriteBytes("\r\n", 2);
    }

    void WriteBytes(const void* data, size_t size) override {
        if (fd_ < 0 || failed_) return;
        buffer_.append(static_cast<const char*>(data), size);
        if (buffer_.size() >= kFlushSize) Flush();
    }

    void Close() override { Commit(); }

    bool Commit() {
        if (fd_ < 0) return committed_;
        Flush();
        bool ok = !failed_ && ::fsync(fd_) == 0;
        ok = ::close(fd_) == 0 && ok;
        fd_ = -1;
        ok = ok && std::rename(temp_.c_str(), target_.c_str()) == 0;
        if (!ok) ::unlink(temp_.c_str());
        if (ok) SyncFolderOf(target_);
        committed_ = ok;
        return ok;
    }

private:
    static constexpr size_t kFlushSize = 1 << 16;

    void Flush() {
        if (!failed_ && !WriteAll(fd_, buffer_.data(), buffer_.size())) failed_ = true;
        buffer_.clear();
    }

    std::string target_;
    std::string temp_;
    int fd_;
    std::string buffer_;
    bool failed_ = false;
    bool committed_ = false;
};

std::unique_ptr<FileWriter> OpenWriter(const std::string& path) {
    std::string target = NativePath(path);
    if (target.empty() || target.back() == '/') return nullptr;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
    // Renaming over a file would get past its own write protection; refuse as opening would.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) return nullptr;
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = folder + "." + name + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return nullptr;
    SetModeFor(fd, target);
    return std::make_unique<FileWriter>(target, temp, fd);
}

}  // namespace

Stream ReadStream(const std::string& path) {
    std::string native = NativePath(path);
    FILE* file = std::fopen(native.c_str(), "rb");
    if (!file) return nullptr;
    struct stat st;
    if (::fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return std::make_unique<FileReader>(file);
}

Stream WriteStream(const std::string& path) { return OpenWriter(path); }

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
    std::string native = NativePath(path);
    FILE* file = std::fopen(native.c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes;
    struct stat st;
    bool ok = ::fstat(fileno(file), &st) == 0 && !S_ISDIR(st.st_mode);
    uint8_t buffer[1 << 14];
    while (ok) {
        size_t n = std::fread(buffer, 1, sizeof buffer, file);
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (n < sizeof buffer) ok = !std::ferror(file) && std::feof(file);
        if (n < sizeof buffer) break;
    }
    std::fclose(file);
    if (!ok) return std::nullopt;
    return bytes;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
    auto writer = OpenWriter(path);
    if (!writer) return false;
    writer->WriteBytes(data, size);
    return writer->Commit();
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
