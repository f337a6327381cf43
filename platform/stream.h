// Files, text lines, folders and paths. Paths may be written with "\" as in "maps\times\";
// the stream layer maps it to "/". Text is one byte per character (ISO 8859-1).
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

std::string NativePath(const std::string& path);  // "\" becomes "/"

// Reads a file's text lines.
class TStream {
public:
    virtual ~TStream() = default;
    virtual bool Eof() = 0;
    // A line ends at LF, at a NUL byte or at the end of the file; every CR is dropped.
    virtual std::string ReadLine() = 0;
    // True once reading has stopped at the bound that ReadStream was given while the file goes on.
    virtual bool Cut() = 0;
    virtual void Close() = 0;
};
using Stream = std::unique_ptr<TStream>;

// Collects a whole file's bytes and replaces the file with them at Close (see WriteStream).
class TWriteStream {
public:
    explicit TWriteStream(std::string target);
    ~TWriteStream();  // closes
    TWriteStream(const TWriteStream&) = delete;
    TWriteStream& operator=(const TWriteStream&) = delete;

    void WriteLine(const std::string& line);  // followed by CR LF
    void WriteBytes(const void* data, size_t size);
    // True when the file now holds exactly the bytes written; false when the old file stays.
    // Writes after the first Close are dropped, and a later Close gives the same answer.
    bool Close();

private:
    std::string target_;
    std::string bytes_;
    bool open_ = true;
    bool failed_ = false;
    bool committed_ = false;
};

// Why the platform's last failed load of a file failed, in words for a message: "No such file
// or directory", "not a PNG file", "cut short"... Every loader that returns null or nothing
// sets it; a load that succeeds leaves it as it was.
const std::string& LoadError();
std::nullptr_t FailLoad(std::string why);  // sets LoadError; for a loader's "return FailLoad(...)"

// Why the platform's last failed save failed, in words for a message: "Read-only file system",
// "No space left on device"... Set whenever WriteStream gives null, or Close or WriteWholeFile
// false; a save that succeeds leaves it as it was.
const std::string& SaveError();

// Every reader takes regular files only: a FIFO, a device or a folder is refused at once,
// never waited on. A file to read from, or null; the caller closes it.
std::FILE* OpenRegularFileForReading(const std::string& path);

// Null when the file cannot be opened. The stream ends after most_bytes, as if the file did.
Stream ReadStream(const std::string& path, size_t most_bytes = SIZE_MAX);
// The whole file is replaced when the stream is closed (written beside it, then renamed over
// it), so a crash never leaves half a file; bytes equal to the file's present ones leave it
// untouched. Null when it cannot be created; when the replace fails later, Close says so and
// the old file stays. A write also removes what killed writes of the same file left behind.
std::unique_ptr<TWriteStream> WriteStream(const std::string& path);

// The whole file's bytes; nothing when it cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);
// Replaces the whole file with these bytes in the same way; false when the old file stays.
bool WriteWholeFile(const std::string& path, const void* data, size_t size);

// Standard output: the line in UTF-8 (codes 128-255 as two bytes), then CR LF, flushed at once.
void StandardOutWriteLine(const std::string& line);

enum FileKind { FILETYPE_NONE = 0, FILETYPE_FILE = 1, FILETYPE_DIR = 2 };
int FileType(const std::string& path);
std::string RealPath(const std::string& path);               // absolute
std::vector<std::string> ReadDir(const std::string& path);  // without "." and "..", system order

// Leading white space, optional sign, then decimal digits ("$" hex, "%" binary) up to the
// first other character; no digit gives 0; overflow wraps.
int TextToInt(const std::string& text);

}  // namespace platform
