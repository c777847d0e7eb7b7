// Atomic whole-file writes: temporary, write, fsync, rename, fsync of the folder.
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Files {

namespace {
// WriteAtomic fills a temporary beside the target and renames it into place, so readers find the
// old or the new content; each failing step before that returns through Failed, which reports and
// cleans up.
bool Failed(const std::string& what, const std::string& tmp, int fd, std::string& why) {
    // Built first, since close and unlink may change errno.
    why = what + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    unlink(tmp.c_str());
    return false;
}
}  // namespace

bool WriteAtomic(const std::string& path, std::string_view bytes, std::string& why) {
    const std::string tmp = path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Failed("cannot create " + tmp, tmp, -1, why);
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, so the loop cannot spin without progress.
        if (n <= 0) return Failed("cannot write " + tmp, tmp, fd, why);
        done += static_cast<std::size_t>(n);
    }
    if (fsync(fd) != 0) return Failed("cannot sync " + tmp, tmp, fd, why);
    // Passes -1 because the descriptor must not be closed twice.
    if (close(fd) != 0) return Failed("cannot close " + tmp, tmp, -1, why);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return Failed("cannot rename " + tmp, tmp, -1, why);
    // The rename itself reaches the disk with the folder.
    const std::size_t slash = path.rfind('/');
    // "a/b" gives "a", "/b" gives "/", and "b" gives ".".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
        fsync(d);
        close(d);
    }
    return true;
}

}  // namespace Files
