#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// The settings file Data.ini: an INI file whose section and key names match without regard to
// case, whose unknown keys and comments are kept, and whose values are read back to at most
// kMaxValueLength characters: enough for any path the system can open, so a long destination
// folder is never silently cut into another one. The file is loaded once by the constructor; writes change the loaded copy and
// UpdateFile saves it.
//
// Settings text is UTF-8. A line that is not valid UTF-8 (a folder name in Latin-1 carried over
// from another system) is read as Latin-1 instead, and the rest of the file as usual; the next
// UpdateFile writes the whole file as UTF-8.
//
// A file that cannot be taken in as settings text (larger than kMaxFileBytes, containing NUL
// bytes, not UTF-8 and holding control characters that no text has, or not a regular file) reads
// as empty: every key gives its default. UpdateFile then writes a clean file and keeps the old
// content as <path>.bak, so nothing the user had is destroyed.
class Settings {
public:
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;
    static constexpr int kMaxValueLength = 32767;

    explicit Settings(const QString& path);
    // The document given as the bytes of a file, with the same acceptance rules; nothing is read
    // from disk. UpdateFile still writes to `path`. Lets tests feed many documents cheaply.
    static std::unique_ptr<Settings> fromBytes(const QByteArray& data,
                                               const QString& path = QString());
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    QString path() const;

    // Decimal, or hexadecimal with a "0x" prefix; anything else gives `def`.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // The stored text, at most kMaxValueLength characters. A value stored between double quotes is
    // read without them, which is how values with blanks at either end survive the file.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // True when the stored integer is not 0; `def` when absent or not an integer.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // New sections go after the existing ones, new keys at the end of their section.
    void WriteInteger(const QString& section, const QString& key, int value);
    // One value is one line of the file: line breaks are stored as spaces and anything after a NUL
    // character is dropped. Blanks at either end, or enclosing double quotes, are kept by quoting.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteBool(const QString& section, const QString& key, bool value);  // 1 or 0

    // Saves the file (atomically: a failed save leaves the old file intact). On failure returns
    // false and sets *error to a message naming the file.
    bool UpdateFile(QString* error);

    // UpdateFile in two steps, so the writing can happen on another thread: what to write, taken
    // on the owner's thread; the writing itself, which touches nothing of this object; and, after
    // a successful write, telling this object so (on the owner's thread again).
    struct Snapshot {
        QString path;
        QByteArray bytes;
        bool replacesRejected = false;  // the file on disk was not taken in: keep it as .bak
    };
    Snapshot snapshot() const;
    static bool write(const Snapshot& snapshot, QString* error);
    void markWritten();

    // The bytes UpdateFile writes: UTF-8, "key=value" lines, sections in first-written order.
    QByteArray toBytes() const;
    // True when a file existed at construction but its content was not taken in (see above).
    bool wasRejected() const;
    // True when some lines of the loaded content were not UTF-8 and were read as Latin-1.
    bool wasReadLeniently() const;

    // The user's Music folder, the default destination; empty when the system reports none.
    static QString defaultDestination();

private:
    Settings();
    struct Impl;
    std::unique_ptr<Impl> d;
};
