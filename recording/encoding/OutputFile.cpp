/*
 * Implements OutputFile with POSIX calls on a descriptor it created itself: appends collect in a
 * 64 KiB buffer and reach the file through writeOut, while writeAt patches bytes wherever they are
 * at the time, in the buffer or in the file. m_bufferStart is the file offset of the buffer's
 * first byte and m_writtenEnd how far writes got, which truncate can pull back. A failed call
 * stores the system's text in m_ioError. syncToStorage and close share m_syncMutex, so a sync on
 * another thread never uses a closed descriptor.
 */
#include "OutputFile.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// The default argument reads errno at the call, before a later call can change it.
QString systemError(int code = errno) {
    return QString::fromLocal8Bit(std::strerror(code));
}

QString diskFull() {
    return QCoreApplication::translate("AudioFileWriter", "No space left on device");
}

}  // namespace

bool OutputFile::open(const QString& path, QString* error, bool* existed) {
    m_path = path;
    const QByteArray native = QFile::encodeName(path);
    // Exclusive: another copy of this program may be recording into the same folder under the
    // same name, and its take must not be cut off. Readable too: a file whose folder vanished is
    // copied out of this very handle.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int code = errno;
        *existed = code == EEXIST;
        *error = code == EEXIST
                     ? QCoreApplication::translate("AudioFileWriter",
                                                   "a file or folder of that name already exists")
                     : systemError(code);
        return false;
    }
    m_fd = fd;
    // Reserved once; append flushes before the buffer would pass this size, so buffered appends do
    // not reallocate.
    m_buffer.reserve(kBufferSize);
    return true;
}

// A short write (the disk filled up mid-way) reports no error; the retry tells why.
bool OutputFile::writeOut(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        // Interrupted by a signal before writing anything: tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so the disk-full text is used instead.
            m_ioError = n < 0 ? systemError() : diskFull();
            return false;
        }
        data += n;
        size -= std::size_t(n);
        // Counted after each partial write, so after a failure writtenEnd still covers what did
        // reach the file.
        m_writtenEnd += n;
    }
    return true;
}

bool OutputFile::append(const void* data, std::size_t size) {
    // Flushes first when the new bytes would not fit, so earlier buffered bytes always reach the
    // file before these.
    if (m_buffer.size() + size > kBufferSize && !flushBuffer()) return false;
    // Example: a 70000-byte append, after the flush, goes straight to the file and moves
    // m_bufferStart past it; a 1000-byte one is only buffered.
    if (size >= kBufferSize) {
        if (!writeOut(static_cast<const char*>(data), size)) return false;
        m_bufferStart += std::int64_t(size);
        return true;
    }
    const auto* bytes = static_cast<const char*>(data);
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    return true;
}

bool OutputFile::flushBuffer() {
    if (m_buffer.empty()) return true;
    if (!writeOut(m_buffer.data(), m_buffer.size())) return false;
    m_bufferStart += std::int64_t(m_buffer.size());
    m_buffer.clear();
    return true;
}

bool OutputFile::writeAt(std::int64_t offset, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    // The part that is still buffered is changed there.
    if (offset + std::int64_t(size) > m_bufferStart) {
        const std::int64_t from = std::max(offset, m_bufferStart);
        const std::int64_t to = offset + std::int64_t(size);
        // A range ending past size() would cover bytes that were never appended.
        if (to > this->size()) {
            m_ioError =
                QCoreApplication::translate("AudioFileWriter", "A write past the end of the file");
            return false;
        }
        std::memcpy(m_buffer.data() + (from - m_bufferStart), bytes + (from - offset),
                    std::size_t(to - from));
        // Example: m_bufferStart 1000, buffer 200, offset 990, size 20: bytes 1000 to 1009 are
        // copied into the buffer, size becomes 10 and only 990 to 999 go to the file.
        size = std::size_t(std::max<std::int64_t>(0, m_bufferStart - offset));
    }
    for (std::size_t done = 0; done < size;) {
        // pwrite leaves the descriptor's offset alone, so later appends still continue where
        // writeOut stopped.
        const ssize_t n = ::pwrite(m_fd, bytes + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_ioError = n < 0 ? systemError() : diskFull();
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

bool OutputFile::readAt(std::int64_t offset, QByteArray* out, qsizetype size) {
    out->resize(size);
    // A single pread: a short read shrinks out to what came back, and a read at or past the end
    // gives an empty array.
    const ssize_t n = ::pread(m_fd, out->data(), std::size_t(size), off_t(offset));
    if (n < 0) {
        m_ioError = systemError();
        return false;
    }
    out->resize(n);
    return true;
}

bool OutputFile::truncate(std::int64_t size) {
    // Buffered bytes are dropped, so none of them is written past the cut.
    m_buffer.clear();
    if (::ftruncate(m_fd, off_t(size)) != 0) {
        m_ioError = systemError();
        return false;
    }
    // Only lowered: cutting above what was written does not make more of it written.
    m_writtenEnd = std::min(m_writtenEnd, size);
    // size() now reports the cut length.
    m_bufferStart = size;
    return true;
}

int OutputFile::syncToStorage() {
    std::lock_guard lock(m_syncMutex);
    if (m_fd < 0) return 0;
    // syncData calls the replacement function when one is set, otherwise fdatasync.
    if (fscalls::syncData(m_fd) == 0) return 0;
    const int code = errno;
    // Files that cannot be synced (on a read-only or special file system) have nothing to lose
    // by it.
    return code == EINVAL || code == EROFS ? 0 : code;
}

fscalls::PathLookup OutputFile::lookUpPath(int* error) const {
    // Encodes the path the same way open() did, so the look-up names the same path.
    return fscalls::lookUpOpenFile(m_fd, QFile::encodeName(m_path), error);
}

bool OutputFile::copyTo(const QString& target, QString* why) {
    QFile out(target);
    // NewOnly refuses an existing file, so a copy never replaces anything at target.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *why = out.errorString();
        return false;
    }
    // Reads 1 MiB at a time from offset 0 with pread, leaving the descriptor's offset for appends.
    std::vector<char> buffer(1 << 20);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(m_fd, buffer.data(), buffer.size(), at);
        if (n < 0) {
            *why = systemError();
            break;
        }
        if (n == 0) {
            // The copy only counts once it is flushed and synced to storage.
            if (out.flush() && ::fdatasync(out.handle()) == 0) return true;
            *why = out.error() != QFileDevice::NoError ? out.errorString() : systemError();
            break;
        }
        if (out.write(buffer.data(), n) != n) {
            *why = out.errorString();
            break;
        }
        at += n;
    }
    // On any failure the partial copy is closed and removed, so no incomplete file is left at
    // target.
    out.close();
    out.remove();
    return false;
}

void OutputFile::close() {
    // Taking the mutex waits for a sync under way before its descriptor is closed.
    std::lock_guard lock(m_syncMutex);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
}

void OutputFile::discard() {
    // Removes only when this object still holds an open file: after a failed open or an earlier
    // close nothing is removed.
    const bool created = m_fd >= 0;
    close();
    if (created) QFile::remove(m_path);
}
