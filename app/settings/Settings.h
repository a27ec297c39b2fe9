#pragma once

#include <QString>

#include <memory>

// The settings file Data.ini: an INI file whose section and key names match without regard to
// case, whose unknown keys and comments are kept, and whose values are read back to at most 2047
// characters. The file is loaded once by the constructor; writes change the loaded copy and
// UpdateFile saves it.
class Settings {
public:
    explicit Settings(const QString& path);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    QString path() const;

    // Decimal, or hexadecimal with a "0x" prefix; anything else gives `def`.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // True when the stored integer is not 0; `def` when absent or not an integer.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // New sections go after the existing ones, new keys at the end of their section.
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteBool(const QString& section, const QString& key, bool value);  // 1 or 0

    // Saves the file (atomically: a failed save leaves the old file intact). On failure returns
    // false and sets *error to a message naming the file.
    bool UpdateFile(QString* error);

    // The user's Music folder, the default destination; empty when the system reports none.
    static QString defaultDestination();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
