// A test's folder made read-only or full, for the calling thread only: the thread gets a mount
// namespace of its own, and the folder a read-only bind mount of itself or a one-page tmpfs
// filled to the last byte. It takes the right to mount (root in most containers); where that is
// missing, Ready() is false and the test skips.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <utility>

class TestMount {
public:
    enum Kind { ReadOnly, Full };

    TestMount(const std::string& folder, Kind kind) : folder_(folder) {
        if (::unshare(CLONE_NEWNS) != 0) return;
        // Private, so that nothing mounted here reaches the rest of the system.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
        const char* where = folder_.c_str();
        if (kind == ReadOnly) {
            mounted_ = ::mount(where, where, nullptr, MS_BIND, nullptr) == 0;
            ready_ = mounted_ && ::mount(nullptr, where, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        } else {
            mounted_ = ::mount("tmpfs", where, "tmpfs", 0, "size=4k") == 0;
            ready_ = mounted_ && Fill();
        }
    }
    ~TestMount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;

    bool Ready() const { return ready_; }

private:
    bool Fill() const {
        int fd = ::open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        char block[512] = {};
        while (::write(fd, block, sizeof block) > 0) {
        }
        ::close(fd);
        return true;
    }

    std::string folder_;
    bool mounted_ = false;
    bool ready_ = false;
};

// Each kind of mount with what a save there fails with.
inline const std::pair<TestMount::Kind, const char*> kMountCauses[] = {
    {TestMount::ReadOnly, "Read-only file system"},
    {TestMount::Full, "No space left on device"},
};
