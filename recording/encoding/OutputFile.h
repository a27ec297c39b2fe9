#pragma once

#include "FileSystemCalls.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

// The file a recording is written to, opened by us: we create it ourselves (never over anything
// that is there), keep the system's error text, can sync it, cut it back after a failed write and
// copy it elsewhere when its folder vanished. What is appended collects in a buffer of ours that
// flushBuffer() hands to the system, so a second of audio is one write, not one per packet.
//
// The owner's thread makes every call but syncToStorage(), which may run on another thread: it
// uses the descriptor alone, never the buffer, and close() waits for it.
class OutputFile {
public:
    ~OutputFile() { close(); }

    // *existed tells whether it failed because something is already at `path`.
    bool open(const QString& path, QString* error, bool* existed);
    bool isOpen() const { return m_fd >= 0; }

    // Adds bytes at the end of the file (into the buffer; straight to the system when the buffer
    // cannot take them). False once a write failed: ioError() tells why.
    bool append(const void* data, std::size_t size);
    // Everything appended so far, buffered or not: where the next append lands.
    std::int64_t size() const { return m_bufferStart + std::int64_t(m_buffer.size()); }
    // Hands the buffer to the system.
    bool flushBuffer();

    // Replaces bytes already appended (a header completed at the end), whether they are still in
    // the buffer or already in the file, without moving where appends go.
    bool writeAt(std::int64_t offset, const void* data, std::size_t size);
    bool readAt(std::int64_t offset, QByteArray* out, qsizetype size);
    // Giving back space always works, even on a full disk. Drops the buffer.
    bool truncate(std::int64_t size);

    // Why the last write or seek failed, in the system's words.
    QString ioError() const { return m_ioError; }
    // How far the file holds what was handed to the system: everything appended before this
    // offset is in the file, whatever failed afterwards.
    std::int64_t writtenEnd() const { return m_writtenEnd; }

    // Asks the system to put what it holds of the file on the storage device, so that a power
    // cut loses at most what came after the last call, and waits for that. Any thread; one sync
    // at a time. Returns 0, or the errno of the failure. Once the file is closed there is
    // nothing to sync.
    int syncToStorage();

    // Where the path the file was created at leads now; *error tells why a look-up failed.
    fscalls::PathLookup lookUpPath(int* error) const;
    // Copies the whole file into a new file at `target` (never over an existing one).
    bool copyTo(const QString& target, QString* why);

    // Waits for a sync under way on another thread: the descriptor it uses is closed here. What
    // is still buffered is dropped: flush first.
    void close();
    // Closes and removes the file this writer created.
    void discard();

private:
    bool writeOut(const char* data, std::size_t size);

    QString m_path;
    // The file's descriptor while it is open, else -1: what a sync on another thread uses. Set
    // by open() before any other thread knows the file, cleared by close() under m_syncMutex.
    int m_fd = -1;
    std::mutex m_syncMutex;
    std::vector<char> m_buffer;
    std::int64_t m_bufferStart = 0;  // where the buffer's first byte goes in the file
    std::int64_t m_writtenEnd = 0;
    QString m_ioError;
};
