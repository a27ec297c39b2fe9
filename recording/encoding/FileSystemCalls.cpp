/*
 * Routes the writer's data sync and path look-ups through replaceable function pointers, falling
 * back to fdatasync and stat, and turns the outcome of stat into a PathLookup verdict.
 */
#include "FileSystemCalls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace fscalls {
namespace {

// Release stores and acquire loads, so a function set on one thread is seen whole by a writer on
// another.
std::atomic<SyncFunction> g_sync{nullptr};
std::atomic<StatFunction> g_stat{nullptr};

}  // namespace

void setSyncFunction(SyncFunction sync) {
    g_sync.store(sync, std::memory_order_release);
}

void setStatFunction(StatFunction stat) {
    g_stat.store(stat, std::memory_order_release);
}

int syncData(int fd) {
    const SyncFunction sync = g_sync.load(std::memory_order_acquire);
    return sync ? sync(fd) : ::fdatasync(fd);
}

PathLookup lookupAfterStatFailure(int error) {
    // Any other errno, such as EACCES or EIO, says nothing about whether the file is gone, so it
    // gives Unknown.
    return error == ENOENT || error == ENOTDIR ? PathLookup::Gone : PathLookup::Unknown;
}

PathLookup lookUpPath(const QByteArray& path, int* error) {
    *error = 0;
    struct stat named {};
    const StatFunction statFn = g_stat.load(std::memory_order_acquire);
    // Succeeds when anything at all is at the path; unlike lookUpOpenFile it cannot tell whether
    // it is the same file.
    if ((statFn ? statFn(path.constData(), &named) : ::stat(path.constData(), &named)) == 0)
        return PathLookup::SameFile;
    *error = errno;
    return lookupAfterStatFailure(*error);
}

PathLookup lookUpOpenFile(int fd, const QByteArray& path, int* error) {
    *error = 0;
    struct stat open {};
    // Without fstat there is nothing to compare the path against, so the answer is Unknown.
    if (::fstat(fd, &open) != 0) {
        *error = errno;
        return PathLookup::Unknown;
    }
    // Deleted: whatever the path may lead to now, it is not this file.
    if (open.st_nlink == 0) return PathLookup::Gone;
    struct stat named {};
    const StatFunction statFn = g_stat.load(std::memory_order_acquire);
    if ((statFn ? statFn(path.constData(), &named) : ::stat(path.constData(), &named)) != 0) {
        *error = errno;
        return lookupAfterStatFailure(*error);
    }
    // Both device and inode must match; a file with the same inode number on another device counts
    // as Gone.
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino ? PathLookup::SameFile
                                                                      : PathLookup::Gone;
}

}  // namespace fscalls
