// Process services: start-up, arguments, exit paths, web addresses, debug log.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Call first in main: remembers the arguments and makes the program's own folder
// the current directory, so every relative data path resolves beside the program.
// From then on an exception that nothing catches ends the program as RuntimeError does,
// SIGHUP, SIGINT and SIGTERM are caught (CatchQuitSignals), SIGPIPE is ignored, so that a
// write into a closed pipe fails instead of ending the program, and the heap is kept (KeepHeap).
void Start(int argc, char** argv);
// Memory freed at the heap's top stays with the process for reuse instead of going back to the
// system at once. For programs that draw without Start, such as the frame benchmark.
void KeepHeap();
// SIGHUP, SIGINT and SIGTERM become a close request that no query consumes (AppTerminate): the
// program leaves screen after screen and ends on its own exit path, as a person leaving it
// would. The first one still unanswered after 3 s, or a second one a second or more after it
// while the program has not looked at the request, ends the process at once with status
// 128 + the first signal and a line on standard error. A signal that the program was started
// with ignored (nohup) stays ignored.
void CatchQuitSignals();
const std::vector<std::string>& AppArgs();  // argv[0] included

// Ends the process with this status. Under the test drive it throws ProgramExit instead.
[[noreturn]] void Exit(int status);
struct ProgramExit {
    int status;
};

// Writes the message to standard error without a line end and exits with status -1.
[[noreturn]] void RuntimeError(const std::string& message);

// Opens the address in the system's browser; the address is one argument, never a shell command.
void OpenURL(const std::string& address);

void DebugLog(const std::string& line);  // writes nothing in these programs
// Writes the line to standard error the first time it comes in this run: a failure that comes
// again every frame, or at every visit of a screen, is told once.
void SayOnce(const std::string& line);

// The object runtime's collector: ownership frees objects, so these have nothing to do.
enum class GCMode { Automatic, Manual };
void GCSetMode(GCMode mode);
void GCCollect();

}  // namespace platform
