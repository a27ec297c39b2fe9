#include "Settings.h"

// Debian's SimpleIni.h holds the member definitions behind SI_IMPLEMENTATION; this is the one
// translation unit that uses the class, so it compiles them here.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <string>

Q_LOGGING_CATEGORY(lcSettings, "vospa.settings", QtWarningMsg)

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Only whether the decoder met a bad sequence matters; the text itself is parsed as bytes.
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

// Control characters other than the blanks and line breaks of ordinary text. A text file in any
// 8-bit encoding has none; a binary file (or random bytes) has them within its first few dozen
// bytes.
bool hasControlBytes(QByteArrayView bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t' && u != '\n' && u != '\v' && u != '\f' && u != '\r') ||
               u == 0x7f;
    });
}

// A file written on another system may hold a line or two in Latin-1 (a folder name with an
// accent, a comment), which is not UTF-8. Each line that is not UTF-8 on its own is taken as
// Latin-1, which every byte sequence is, and turned into UTF-8; lines that are UTF-8 are kept as
// they are, so a file that mixes both is read as its writers meant it. Returns the UTF-8 text and
// the number of lines turned.
QByteArray latin1LinesToUtf8(QByteArrayView text, int* turned) {
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    *turned = 0;
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype end = lineStart;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        const QByteArrayView line = text.sliced(lineStart, end - lineStart);
        if (isUtf8(line)) {
            out += line;
        } else {
            out += QString::fromLatin1(line).toUtf8();
            ++*turned;
        }
        if (end < text.size()) out += text[end];  // the line break
        lineStart = end + 1;
    }
    return out;
}

// Decimal with an optional sign, or hexadecimal after "0x"; blanks around the number are allowed.
// Anything else, and anything outside the 32-bit range, is not an integer.
std::optional<int> parseInteger(QStringView text) {
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t')) text.chop(1);
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    int base = 10;
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text = text.sliced(2);
    }
    if (text.isEmpty()) return std::nullopt;
    const qint64 limit = negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
    qint64 magnitude = 0;
    for (const QChar c : text) {
        int digit = -1;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            digit = u - u'0';
        } else if (base == 16 && u >= u'a' && u <= u'f') {
            digit = u - u'a' + 10;
        } else if (base == 16 && u >= u'A' && u <= u'F') {
            digit = u - u'A' + 10;
        }
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// The file format has no escapes: a value is the rest of its line with the blanks around it
// removed. Quoting keeps blanks at either end, and a value that itself looks quoted.
QByteArray encodeValue(const QString& value) {
    QByteArray bytes = value.toUtf8();
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) bytes.truncate(nul);
    bytes.replace('\r', ' ').replace('\n', ' ');
    if (bytes.isEmpty()) return bytes;
    const bool looksQuoted = bytes.size() >= 2 && bytes.front() == '"' && bytes.back() == '"';
    if (looksQuoted || isBlank(bytes.front()) || isBlank(bytes.back())) {
        bytes.prepend('"').append('"');
    }
    return bytes;
}

QString decodeValue(const char* stored) {
    QByteArrayView bytes(stored);
    if (bytes.size() >= 2 && bytes.front() == '"' && bytes.back() == '"') {
        bytes = bytes.sliced(1, bytes.size() - 2);
    }
    QString text = QString::fromUtf8(bytes);
    if (text.size() > Settings::kMaxValueLength) {
        text.truncate(Settings::kMaxValueLength);
        // Do not leave half of a character outside the Basic Multilingual Plane.
        if (text.back().isHighSurrogate()) text.chop(1);
    }
    return text;
}

// SimpleIni takes a line that opens a section header without closing it as the start of the
// current section's name and goes on parsing with that name unterminated, so the keys below end up
// in a section whose name runs into later lines (and grows on every save). Such a line is turned
// into a comment instead: the keys below it stay in the section they were in, and the text is kept.
QByteArray commentOutUnclosedHeaders(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size() + 16);
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype end = lineStart;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        qsizetype first = lineStart;
        while (first < end && isBlank(text[first])) ++first;
        const QByteArrayView line = QByteArrayView(text).sliced(lineStart, end - lineStart);
        if (first < end && text[first] == '[' && line.indexOf(']') < 0) out += ';';
        // The line with its line break, if any.
        out += QByteArrayView(text).sliced(lineStart, std::min(end + 1, text.size()) - lineStart);
        lineStart = end + 1;
    }
    return out;
}

}  // namespace

struct Settings::Impl {
    QString path;
    // Multi-key mode keeps repeated keys as they are in the file, and reads give the first one,
    // as the system's profile functions do.
    CSimpleIniA ini{/*a_bIsUtf8=*/false, /*a_bMultiKey=*/true, /*a_bMultiLine=*/false};
    // A file was present but its content was not taken in; it is kept aside when saving.
    bool rejected = false;
    // Some lines were not UTF-8 and were read as Latin-1; saving writes them as UTF-8.
    bool lenient = false;

    Impl() { ini.SetSpaces(false); }

    // Settings text has no NUL bytes and is UTF-8, or else ordinary text with some lines in
    // Latin-1. Anything else (a binary file, a UTF-16 file saved by some editor, random bytes) is
    // not read at all rather than half-read into odd values.
    void load(const QByteArray& bytes) {
        if (bytes.size() > kMaxFileBytes || bytes.contains('\0')) {
            rejected = true;
            return;
        }
        // The byte order mark is dropped here so that the first line is seen as it is.
        QByteArray text = bytes.startsWith("\xef\xbb\xbf") ? bytes.sliced(3) : bytes;
        if (!isUtf8(text)) {
            if (hasControlBytes(text)) {
                rejected = true;
                return;
            }
            int turned = 0;
            text = latin1LinesToUtf8(text, &turned);
            lenient = true;
            qCDebug(lcSettings) << turned << "settings lines are not UTF-8, read as Latin-1";
        }
        text = commentOutUnclosedHeaders(text);
        if (ini.LoadData(text.constData(), static_cast<size_t>(text.size())) < 0) {
            ini.Reset();
            rejected = true;
        }
    }

    const char* value(const QString& section, const QString& key) const {
        return ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    }

    // Replaces every value of the key with one, at the place of the key's first line, and keeps
    // the spelling the file already uses for the key's name.
    void setValue(const QString& section, const QString& key, const QByteArray& value) {
        const QByteArray sectionName = section.toUtf8();
        QByteArray keyName = key.toUtf8();
        CSimpleIniA::TNamesDepend keys;
        ini.GetAllKeys(sectionName.constData(), keys);
        const SI_GenericNoCase<char> less;
        for (const CSimpleIniA::Entry& entry : keys) {
            if (!less(entry.pItem, keyName.constData()) &&
                !less(keyName.constData(), entry.pItem)) {
                // A copy: the replace below frees the stored name.
                keyName = QByteArray(entry.pItem);
                break;
            }
        }
        ini.SetValue(sectionName.constData(), keyName.constData(), value.constData(), nullptr,
                     /*a_bForceReplace=*/true);
    }
};

Settings::Settings() : d(std::make_unique<Impl>()) {}

Settings::Settings(const QString& path) : Settings() {
    d->path = path;
    const QFileInfo info(path);
    if (!info.exists()) return;  // first run: every key gives its default
    // Only a regular file of sensible size is opened: a folder, a pipe or a device could block
    // or never end, and a huge file is not a settings file anyone meant to keep here.
    if (!info.isFile() || info.size() > kMaxFileBytes) {
        d->rejected = true;
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        d->rejected = true;
        return;
    }
    // Read one byte more than allowed so that a file that grew since the size check is caught.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        d->rejected = true;
        return;
    }
    d->load(bytes);
    if (d->rejected) qCWarning(lcSettings) << "settings file not loaded, defaults apply:" << path;
}

std::unique_ptr<Settings> Settings::fromBytes(const QByteArray& data, const QString& path) {
    std::unique_ptr<Settings> settings(new Settings());
    settings->d->path = path;
    settings->d->load(data);
    return settings;
}

Settings::~Settings() = default;

QString Settings::path() const {
    return d->path;
}

int Settings::ReadInteger(const QString& section, const QString& key, int def) const {
    const char* stored = d->value(section, key);
    if (!stored) return def;
    return parseInteger(decodeValue(stored)).value_or(def);
}

QString Settings::ReadString(const QString& section, const QString& key, const QString& def) const {
    const char* stored = d->value(section, key);
    return stored ? decodeValue(stored) : def;
}

bool Settings::ReadBool(const QString& section, const QString& key, bool def) const {
    const char* stored = d->value(section, key);
    if (!stored) return def;
    const std::optional<int> number = parseInteger(decodeValue(stored));
    return number ? *number != 0 : def;
}

void Settings::WriteInteger(const QString& section, const QString& key, int value) {
    d->setValue(section, key, QByteArray::number(value));
}

void Settings::WriteString(const QString& section, const QString& key, const QString& value) {
    d->setValue(section, key, encodeValue(value));
}

void Settings::WriteBool(const QString& section, const QString& key, bool value) {
    d->setValue(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

namespace {

// SimpleIni separates sections by two empty lines; one is what people write by hand. Values never
// hold line breaks, so dropping a third line break in a row only ever touches layout.
class OneBlankLineWriter : public CSimpleIniA::OutputWriter {
public:
    QByteArray bytes;
    void Write(const char* text) override {
        for (; *text; ++text) {
            if (*text == '\n' && bytes.endsWith("\n\n")) continue;
            bytes.append(*text);
        }
    }
};

}  // namespace

QByteArray Settings::toBytes() const {
    OneBlankLineWriter writer;
    d->ini.Save(writer, /*a_bAddSignature=*/false);
    return writer.bytes;
}

bool Settings::wasRejected() const {
    return d->rejected;
}

bool Settings::wasReadLeniently() const {
    return d->lenient;
}

Settings::Snapshot Settings::snapshot() const {
    return Snapshot{d->path, toBytes(), d->rejected};
}

bool Settings::write(const Snapshot& snapshot, QString* error) {
    const auto fail = [&](const QString& reason) {
        const QString text = QCoreApplication::translate("Settings", "Unable to write to %1: %2")
                                 .arg(QDir::toNativeSeparators(snapshot.path), reason);
        qCWarning(lcSettings).noquote() << text;
        if (error) *error = text;
        return false;
    };
    if (snapshot.path.isEmpty())
        return fail(QCoreApplication::translate("Settings", "no file name was given"));
    const QFileInfo info(snapshot.path);
    if (info.exists() && !info.isFile()) {
        return fail(info.isDir()
                        ? QCoreApplication::translate("Settings", "a folder has that name")
                        : QCoreApplication::translate("Settings", "it is not a regular file"));
    }

    // QSaveFile writes a temporary file next to the target and renames it over the target only
    // when everything was written, so a failed save leaves the old file as it was.
    QSaveFile file(snapshot.path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    if (file.write(snapshot.bytes) != snapshot.bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }

    // A file whose content was not read is replaced only after it has been moved aside.
    const QString backup = snapshot.path + QStringLiteral(".bak");
    bool movedAside = false;
    if (snapshot.replacesRejected && QFileInfo(snapshot.path).isFile()) {
        QFile::remove(backup);
        if (!QFile::rename(snapshot.path, backup)) {
            file.cancelWriting();
            return fail(QCoreApplication::translate(
                            "Settings", "the unreadable old file could not be moved to %1")
                            .arg(QDir::toNativeSeparators(backup)));
        }
        movedAside = true;
        qCWarning(lcSettings) << "the unreadable settings file was moved to" << backup;
    }
    if (!file.commit()) {
        const QString reason = file.errorString();
        if (movedAside) QFile::rename(backup, snapshot.path);
        return fail(reason);
    }
    return true;
}

void Settings::markWritten() {
    d->rejected = false;
}

bool Settings::UpdateFile(QString* error) {
    if (!write(snapshot(), error)) return false;
    markWritten();
    return true;
}

QString Settings::defaultDestination() {
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return music.isEmpty() ? QString() : QDir::toNativeSeparators(music);
}
