#pragma once

#include <QByteArray>

struct stat;

// The system calls the file writer makes on its output file that tests replace to stage slow or
// failing storage, and what their outcome means for the recording.
namespace fscalls {

using SyncFunction = int (*)(int fd);
using StatFunction = int (*)(const char* path, struct stat* info);

// nullptr restores the system call. Thread-safe; meant to be set while no writer is in use.
void setSyncFunction(SyncFunction sync);
void setStatFunction(StatFunction stat);

// fdatasync(fd), or the test's stand-in; errno tells why it failed.
int syncData(int fd);

// Where the path an output file was created at leads now.
enum class PathLookup {
    SameFile,  // to the open file
    // Nowhere, or to another file: the file (or its folder) was deleted, renamed or unmounted,
    // and the audio lives only in the open file.
    Gone,
    // The path could not be looked up for another reason (no permission, a stale network
    // handle, an I/O error, a loop of links): nothing says the file is not still there.
    Unknown,
};

// What a stat() of the path that failed with `error` says: only "no such file" and "not a
// directory" mean the path no longer leads to a file.
PathLookup lookupAfterStatFailure(int error);

// Whether `path` still leads to something (SameFile), is gone, or cannot be told; *error gets
// the errno of a failed look-up (0 when none failed). For watching a file whose handle is not at
// hand.
PathLookup lookUpPath(const QByteArray& path, int* error);

// Compares the file `path` names now with the open file `fd`; *error gets the errno of a failed
// look-up (0 when none failed).
PathLookup lookUpOpenFile(int fd, const QByteArray& path, int* error);

}  // namespace fscalls
