#include <gtest/gtest.h>

#include "Settings.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <sys/resource.h>
#include <csignal>
#include <optional>

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"' << b.toStdString() << '"';
}

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QString dataIni(const QString& dir) {
    return dir + QStringLiteral("/Data.ini");
}

// The window's reads, with the defaults of a first run.
void expectDefaults(const Settings& s) {
    EXPECT_EQ(s.ReadInteger("Form", "Left", 0), 0);
    EXPECT_EQ(s.ReadInteger("Form", "Top", 0), 0);
    EXPECT_EQ(s.ReadString("Directory", "Destination", Settings::defaultDestination()),
              Settings::defaultDestination());
    EXPECT_EQ(s.ReadInteger("DEVICE", "DevID", -1), -1);
    EXPECT_EQ(s.ReadInteger("FORMAT", "Output", 0), 0);
    EXPECT_FALSE(s.ReadBool("Directory", "folder", false));
    EXPECT_TRUE(s.ReadBool("Directory", "folder", true));
    EXPECT_EQ(s.ReadInteger("SKIN", "id", 0), 0);
    EXPECT_EQ(s.ReadInteger("FORMSIZE", "collapse", 0), 0);
}

struct WindowState {
    int left, top;
    QString destination;
    int devId, output, skin;
    bool folder;
    int collapse;
};

// The window's writes at close, in the window's order.
void writeAsWindow(Settings& s, const WindowState& w) {
    s.WriteInteger("Form", "Left", w.left);
    s.WriteInteger("Form", "Top", w.top);
    s.WriteString("Directory", "Destination", w.destination);
    s.WriteInteger("DEVICE", "DevID", w.devId);
    s.WriteInteger("FORMAT", "Output", w.output);
    s.WriteInteger("SKIN", "id", w.skin);
    s.WriteBool("Directory", "folder", w.folder);
    s.WriteInteger("FORMSIZE", "collapse", w.collapse);
}

void expectState(const Settings& s, const WindowState& w) {
    EXPECT_EQ(s.ReadInteger("Form", "Left", 0), w.left);
    EXPECT_EQ(s.ReadInteger("Form", "Top", 0), w.top);
    EXPECT_EQ(s.ReadString("Directory", "Destination", "?"), w.destination);
    EXPECT_EQ(s.ReadInteger("DEVICE", "DevID", -1), w.devId);
    EXPECT_EQ(s.ReadInteger("FORMAT", "Output", 0), w.output);
    EXPECT_EQ(s.ReadBool("Directory", "folder", !w.folder), w.folder);
    EXPECT_EQ(s.ReadInteger("SKIN", "id", 0), w.skin);
    EXPECT_EQ(s.ReadInteger("FORMSIZE", "collapse", 0), w.collapse);
}

const WindowState kSample{120, -40, QStringLiteral("/home/u/Music"), -1, 2, 3, true, 1};

const QByteArray kSampleText =
    "[Form]\nLeft=120\nTop=-40\n\n"
    "[Directory]\nDestination=/home/u/Music\nfolder=1\n\n"
    "[DEVICE]\nDevID=-1\n\n"
    "[FORMAT]\nOutput=2\n\n"
    "[SKIN]\nid=3\n\n"
    "[FORMSIZE]\ncollapse=1\n";

TEST(Settings, MissingFileGivesDefaultsAndFirstCloseCreatesTheFile) {
    const QString dir = testenv::makeTempDir("settings");
    const QString path = dataIni(dir);
    Settings s(path);
    EXPECT_EQ(s.path(), path);
    EXPECT_FALSE(s.wasRejected());
    expectDefaults(s);
    EXPECT_FALSE(QFileInfo::exists(path)) << "reading must not create the file";

    writeAsWindow(s, kSample);
    QString error;
    ASSERT_TRUE(s.UpdateFile(&error)) << error.toStdString();
    EXPECT_EQ(readAll(path), kSampleText);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"Data.ini"}) << "no stray files";
}

TEST(Settings, ChangedValuesSurviveANewObject) {
    const QString path = dataIni(testenv::makeTempDir("settings"));
    writeAll(path, kSampleText);
    const WindowState changed{-1920, 2160, QStringLiteral("/tmp/Müsik ♫ 🎵/rec"), 4, 5, 0, false, 0};
    {
        Settings s(path);
        expectState(s, kSample);
        writeAsWindow(s, changed);
        expectState(s, changed);  // writes are visible before the save
        QString error;
        ASSERT_TRUE(s.UpdateFile(&error)) << error.toStdString();
    }
    Settings again(path);
    expectState(again, changed);
    // The keys are updated in place: same layout as before, only the values differ.
    EXPECT_EQ(readAll(path),
              "[Form]\nLeft=-1920\nTop=2160\n\n"
              "[Directory]\nDestination=/tmp/Müsik ♫ 🎵/rec\nfolder=0\n\n"
              "[DEVICE]\nDevID=4\n\n"
              "[FORMAT]\nOutput=5\n\n"
              "[SKIN]\nid=0\n\n"
              "[FORMSIZE]\ncollapse=0\n");
}

TEST(Settings, NamesMatchWithoutRegardToCaseAndWritesUpdateInPlace) {
    const QString path = dataIni(testenv::makeTempDir("settings"));
    writeAll(path,
             "[form]\nleft=5\nTOP=6\n\n[Directory]\nFOLDER=1\ndestination=/a\n\n"
             "[device]\ndevid=2\n");
    Settings s(path);
    EXPECT_EQ(s.ReadInteger("Form", "Left", 0), 5);
    EXPECT_EQ(s.ReadInteger("FORM", "top", 0), 6);
    EXPECT_TRUE(s.ReadBool("Directory", "folder", false));
    EXPECT_EQ(s.ReadString("DIRECTORY", "Destination", "?"), "/a");
    EXPECT_EQ(s.ReadInteger("DEVICE", "DevID", -1), 2);

    writeAsWindow(s, kSample);
    QString error;
    ASSERT_TRUE(s.UpdateFile(&error)) << error.toStdString();
    // The file's own spelling and places are kept; new sections come after the existing ones.
    EXPECT_EQ(readAll(path),
              "[form]\nleft=120\nTOP=-40\n\n"
              "[Directory]\nFOLDER=1\ndestination=/home/u/Music\n\n"
              "[device]\ndevid=-1\n\n"
              "[FORMAT]\nOutput=2\n\n"
              "[SKIN]\nid=3\n\n"
              "[FORMSIZE]\ncollapse=1\n");
}

// What the stored text of an integer or boolean key reads as. nullopt: not an integer, so the
// default is given.
struct NumberCase {
    QByteArray stored;
    std::optional<int> value;
};

TEST(Settings, IntegerAndBooleanTextTable) {
    const NumberCase cases[] = {
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"true", std::nullopt},
        {"false", std::nullopt},
        {"yes", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"1 2", std::nullopt},
        {"0x", std::nullopt},
        {"0x-1", std::nullopt},
        {"0xG", std::nullopt},
        {"$1F", std::nullopt},  // another language's hex prefix
        {"1F", std::nullopt},   // hex digits without the prefix
        {"99999999999", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"0x80000000", std::nullopt},  // beyond the 32-bit range, not a bit pattern
        {"0xFFFFFFFF", std::nullopt},
        {"\xd9\xa3", std::nullopt},      // ARABIC-INDIC DIGIT THREE
        {"\xef\xbc\x91", std::nullopt},  // FULLWIDTH DIGIT ONE
        {"0", 0},
        {"1", 1},
        {"7", 7},
        {"-1", -1},
        {"+5", 5},
        {"007", 7},
        {"-0", 0},
        {" 7 ", 7},
        {"\t8\t", 8},
        {"\" 9 \"", 9},  // quoted, as WriteString stores blanks at the ends
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"0x1F", 31},
        {"0X1f", 31},
        {"0x0", 0},
        {"-0x10", -16},
        {"0x7FFFFFFF", 2147483647},
        {"0x00000000000000000001", 1},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE("stored text: [" + c.stored.toStdString() + "]");
        const auto s = Settings::fromBytes("[Form]\nLeft=" + c.stored + "\n");
        ASSERT_FALSE(s->wasRejected());
        EXPECT_EQ(s->ReadInteger("Form", "Left", 42), c.value.value_or(42));
        EXPECT_EQ(s->ReadInteger("Form", "Left", -7), c.value.value_or(-7));
        EXPECT_EQ(s->ReadBool("Form", "Left", false), c.value ? *c.value != 0 : false);
        EXPECT_EQ(s->ReadBool("Form", "Left", true), c.value ? *c.value != 0 : true);
        // The text itself is available as stored.
        EXPECT_EQ(
            s->ReadString("Form", "Left", "?").toUtf8(),
            c.stored.startsWith('"') ? c.stored.mid(1, c.stored.size() - 2) : c.stored.trimmed());
    }
}

TEST(Settings, CollapseReadsAsStoredInteger) {
    for (const int stored : {0, 1, 7, -3}) {
        const auto s = Settings::fromBytes("[FORMSIZE]\ncollapse=" + QByteArray::number(stored));
        EXPECT_EQ(s->ReadInteger("FORMSIZE", "collapse", 0), stored);
    }
}

TEST(Settings, EmptyDestinationIsNotTheDefault) {
    const auto empty = Settings::fromBytes("[Directory]\nDestination=\nfolder=\n");
    EXPECT_EQ(empty->ReadString("Directory", "Destination", "/music"), QString());
    EXPECT_FALSE(empty->ReadString("Directory", "Destination", "/music").isNull());
    // An empty boolean is not an integer: the default.
    EXPECT_TRUE(empty->ReadBool("Directory", "folder", true));
    EXPECT_FALSE(empty->ReadBool("Directory", "folder", false));

    // A key without '=' is not a key.
    const auto bare = Settings::fromBytes("[Directory]\nDestination\n");
    EXPECT_EQ(bare->ReadString("Directory", "Destination", "/music"), "/music");
}

TEST(Settings, UnknownContentAndCommentsSurviveARewrite) {
    const QString path = dataIni(testenv::makeTempDir("settings"));
    writeAll(path,
             "; Vospa settings\n"
             "; edited by hand\n"
             "\n"
             "[Form]\n"
             "Left=1\n"
             "; remembered from the last run\n"
             "Top=2\n"
             "Width = 640\n"
             "\n"
             "# third-party section\n"
             "[Plugins]\n"
             "enabled=yes\n"
             "list=a, b , c\n"
             "\n"
             "[Directory]\n"
             "Destination=/srv/rec\n");
    Settings s(path);
    EXPECT_EQ(s.ReadInteger("Form", "Left", 0), 1);
    EXPECT_EQ(s.ReadString("Plugins", "list", "?"), "a, b , c");
    writeAsWindow(s, kSample);
    QString error;
    ASSERT_TRUE(s.UpdateFile(&error)) << error.toStdString();
    EXPECT_EQ(readAll(path),
              "; Vospa settings\n"
              "; edited by hand\n"
              "\n"
              "[Form]\n"
              "Left=120\n"
              "\n"
              "; remembered from the last run\n"
              "Top=-40\n"
              "Width=640\n"
              "\n"
              "# third-party section\n"
              "[Plugins]\n"
              "enabled=yes\n"
              "list=a, b , c\n"
              "\n"
              "[Directory]\n"
              "Destination=/home/u/Music\n"
              "folder=1\n"
              "\n"
              "[DEVICE]\nDevID=-1\n\n"
              "[FORMAT]\nOutput=2\n\n"
              "[SKIN]\nid=3\n\n"
              "[FORMSIZE]\ncollapse=1\n");
    // And what was written reads back through a fresh object, unknown keys included.
    Settings again(path);
    expectState(again, kSample);
    EXPECT_EQ(again.ReadInteger("Form", "Width", 0), 640);
    EXPECT_EQ(again.ReadString("Plugins", "enabled", "?"), "yes");
}

TEST(Settings, RepeatedKeysReadTheFirstAndAWriteLeavesOne) {
    const auto s = Settings::fromBytes("[Form]\nLeft=1\nTop=2\nleft=3\n[Other]\nx=1\nx=2\n");
    EXPECT_EQ(s->ReadInteger("Form", "Left", 0), 1);
    s->WriteInteger("Form", "LEFT", 9);
    EXPECT_EQ(s->ReadInteger("Form", "Left", 0), 9);
    // The key stays where its first line was; repeats of untouched keys are kept.
    EXPECT_EQ(s->toBytes(), QByteArray("[Form]\nLeft=9\nTop=2\n\n[Other]\nx=1\nx=2\n"));
}

// A header line without its closing bracket is not a section: the keys below it stay in the
// section before, the line is kept as a comment, and saving twice gives the same file.
TEST(Settings, UnclosedSectionHeaderIsKeptAsAComment) {
    const auto s = Settings::fromBytes("[Form]\nLeft=1\n  [Broken\nTop=2\n[SKIN]\nid=3\n");
    EXPECT_EQ(s->ReadInteger("Form", "Top", 0), 2);
    EXPECT_EQ(s->ReadInteger("SKIN", "id", 0), 3);
    const QByteArray saved = s->toBytes();
    EXPECT_EQ(saved, QByteArray("[Form]\nLeft=1\n\n;  [Broken\nTop=2\n\n[SKIN]\nid=3\n"));
    EXPECT_EQ(Settings::fromBytes(saved)->toBytes(), saved);
}

TEST(Settings, StringValuesRoundTripThroughTheFile) {
    struct Case {
        QString written;
        QString readBack;
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"  leading", "  leading"},
        {"trailing\t ", "trailing\t "},
        {" ", " "},
        {"\"quoted\"", "\"quoted\""},
        {"\"", "\""},
        {"a \"mid\" b", "a \"mid\" b"},
        {"x=y;z#w [s]", "x=y;z#w [s]"},
        {"; looks like a comment", "; looks like a comment"},
        {"[Form]", "[Form]"},
        {"line1\nline2", "line1 line2"},              // one value is one line
        {"a\r\n[Form]\nLeft=9", "a  [Form] Left=9"},  // no way to inject keys
        {QStringLiteral("cut") + QChar(0) + "after", "cut"},
        {"C:\\Users\\Me\\Music", "C:\\Users\\Me\\Music"},
        {QStringLiteral("Ünïcødé ♫ 🎵 日本"), QStringLiteral("Ünïcødé ♫ 🎵 日本")},
    };
    const QString path = dataIni(testenv::makeTempDir("settings"));
    for (const Case& c : cases) {
        SCOPED_TRACE("written: [" + c.written.toStdString() + "]");
        {
            Settings s(path);
            s.WriteString("Directory", "Destination", c.written);
            s.WriteInteger("Form", "Left", 77);
            EXPECT_EQ(s.ReadString("Directory", "Destination", "?"), c.readBack);
            QString error;
            ASSERT_TRUE(s.UpdateFile(&error)) << error.toStdString();
        }
        Settings again(path);
        EXPECT_EQ(again.ReadString("Directory", "Destination", "?"), c.readBack);
        EXPECT_EQ(again.ReadInteger("Form", "Left", 0), 77);
        EXPECT_EQ(again.ReadInteger("Form", "Left2", -5), -5);
        EXPECT_EQ(again.ReadInteger("Form", "left", 0), 77);
        // Exactly one key line per key: nothing injected.
        EXPECT_EQ(readAll(path).count("\nLeft="), 1);
        EXPECT_EQ(readAll(path).count("\n["), 1);
    }
}

TEST(Settings, ValuesAreReadBackToAtMostTheLimitWhichHoldsAnyPath) {
    struct Case {
        QString stored;
        QString readBack;
    };
    constexpr int kLimit = Settings::kMaxValueLength;
    static_assert(kLimit >= 4096, "a destination folder the system can open must come back whole");
    const QString full(kLimit, u'a');
    const QString emoji = QStringLiteral("🎵");  // two UTF-16 code units
    const Case cases[] = {
        {QString(2048, u'a'), QString(2048, u'a')},  // longer than the old 2047 cut
        {QString(kLimit - 1, u'a'), QString(kLimit - 1, u'a')},
        {full, full},
        {QString(kLimit + 1, u'a'), full},
        {QString(100000, u'b'), QString(kLimit, u'b')},
        {QString(kLimit - 2, u'a') + emoji, QString(kLimit - 2, u'a') + emoji},  // exactly the limit
        {QString(kLimit - 1, u'a') + emoji, QString(kLimit - 1, u'a')},  // never half a character
        {QString(kLimit - 1, u'a') + QStringLiteral("é€x"),
         QString(kLimit - 1, u'a') + QStringLiteral("é")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored length " + std::to_string(c.stored.size()));
        const auto s = Settings::fromBytes("[Directory]\nDestination=" + c.stored.toUtf8() + "\n");
        EXPECT_EQ(s->ReadString("Directory", "Destination", "?"), c.readBack);
        // The whole value is kept in the document; only the read is cut.
        EXPECT_TRUE(s->toBytes().contains(c.stored.toUtf8()));
    }
    // An integer is read from the cut text as well.
    const auto zeros =
        Settings::fromBytes("[Form]\nLeft=" + QByteArray(Settings::kMaxValueLength + 10, '0') + "5\n");
    EXPECT_EQ(zeros->ReadInteger("Form", "Left", 42), 0);
}

// A save that cannot happen: the message names the file, and the object can still be used.
TEST(Settings, UpdateFileFailureNamesTheFileAndKeepsTheObjectUsable) {
    struct Case {
        const char* name;
        // Makes the settings path unwritable; returns the path. `undo` makes it writable again.
        std::function<QString(const QString& dir)> block;
        std::function<void(const QString& dir)> undo;
    };
    const Case cases[] = {
        {"parent is a regular file",
         [](const QString& dir) {
             writeAll(dir + "/sub", "not a folder");
             return dir + "/sub/Data.ini";
         },
         [](const QString& dir) {
             QFile::remove(dir + "/sub");
             QDir(dir).mkdir("sub");
         }},
        {"parent folder missing", [](const QString& dir) { return dir + "/missing/Data.ini"; },
         [](const QString& dir) { QDir(dir).mkdir("missing"); }},
        {"a folder has the file's name",
         [](const QString& dir) {
             QDir(dir).mkpath("Data.ini/inner");
             return dir + "/Data.ini";
         },
         [](const QString& dir) { QDir(dir + "/Data.ini").removeRecursively(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = testenv::makeTempDir("settings");
        const QString path = c.block(dir);
        Settings s(path);
        expectDefaults(s);
        writeAsWindow(s, kSample);
        QString error;
        EXPECT_FALSE(s.UpdateFile(&error));
        EXPECT_TRUE(error.startsWith("Unable to write to " + QDir::toNativeSeparators(path)))
            << error.toStdString();
        EXPECT_GT(error.size(), QStringLiteral("Unable to write to ").size() + path.size() + 2)
            << "a reason follows the path";
        EXPECT_FALSE(s.UpdateFile(nullptr));  // a null message pointer is allowed

        expectState(s, kSample);
        s.WriteInteger("Form", "Left", 5);
        c.undo(dir);
        ASSERT_TRUE(s.UpdateFile(&error)) << error.toStdString();
        Settings again(path);
        EXPECT_EQ(again.ReadInteger("Form", "Left", 0), 5);
        EXPECT_EQ(again.ReadInteger("SKIN", "id", 0), kSample.skin);
    }
}

// A save that breaks off while writing must leave the previous file as it was. A file size limit
// makes the write fail even for root, who ignores permissions.
TEST(Settings, FailedSaveLeavesTheOldFileIntact) {
    const QString dir = testenv::makeTempDir("settings");
    const QString path = dataIni(dir);
    writeAll(path, kSampleText);
    Settings s(path);
    s.WriteString("Directory", "Destination", QString(1500, u'd'));

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool saved = s.UpdateFile(&error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.startsWith("Unable to write to " + path)) << error.toStdString();
    EXPECT_EQ(readAll(path), kSampleText);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"Data.ini"}) << "temp file removed";
    // Without the limit the same object saves.
    ASSERT_TRUE(s.UpdateFile(&error)) << error.toStdString();
    EXPECT_EQ(Settings(path).ReadString("Directory", "Destination", "?"), QString(1500, u'd'));
}

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(12345);
    for (char& b : bytes) b = static_cast<char>(gen.bounded(256));
    return bytes;
}

// Files that are not settings text read as empty; the first save writes a clean file and keeps
// the old content beside it, so even a large hand-made file is not lost.
TEST(Settings, FilesThatAreNotSettingsTextGiveDefaultsAndAreKeptAside) {
    const QByteArray valid = "[Form]\nLeft=5\n[FORMSIZE]\ncollapse=1\n";
    QByteArray overSize = valid + "; padding\n";
    while (overSize.size() <= Settings::kMaxFileBytes) overSize += "; padding padding padding\n";
    QByteArray utf16;
    for (const QChar c : QString::fromUtf8(valid)) utf16 += QByteArray(1, char(c.unicode())) + '\0';
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"NUL bytes in valid text", valid + QByteArray("\0\0junk", 6)},
        {"NUL before the keys", QByteArray("\0", 1) + valid},
        {"UTF-16 with byte order mark", "\xff\xfe" + utf16},
        {"control bytes beside bytes that are not UTF-8", valid + "Top=\xff\xfe\x80\x01\x1b\n"},
        {"NUL beside a Latin-1 value", valid + "Top=M\xfasica" + QByteArray("\0", 1) + "\n"},
        {"4 MiB of random bytes", randomBytes(4 * 1024 * 1024)},
        {"64 KiB of random bytes", randomBytes(64 * 1024)},
        {"64 KiB of random bytes without NUL", randomBytes(64 * 1024).replace('\0', '\xff')},
        {"valid text over the size limit", overSize},
        {"Latin-1 text over the size limit", overSize + "; M\xfasica\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = testenv::makeTempDir("settings");
        const QString path = dataIni(dir);
        writeAll(path, c.content);
        Settings s(path);
        EXPECT_TRUE(s.wasRejected());
        expectDefaults(s);
        EXPECT_EQ(Settings::fromBytes(c.content)->ReadInteger("Form", "Left", 0), 0);

        writeAsWindow(s, kSample);
        QString error;
        ASSERT_TRUE(s.UpdateFile(&error)) << error.toStdString();
        EXPECT_EQ(readAll(path), kSampleText);
        EXPECT_EQ(readAll(path + ".bak"), c.content);
        // Once replaced, the file is ours: later saves do not touch the backup again.
        s.WriteInteger("Form", "Left", 1);
        ASSERT_TRUE(s.UpdateFile(&error)) << error.toStdString();
        EXPECT_EQ(readAll(path + ".bak"), c.content);
        EXPECT_EQ(Settings(path).ReadInteger("Form", "Left", 0), 1);
    }
}

// A file from another system may hold lines in Latin-1. Such a line is read as Latin-1 and the rest
// of the file as usual; the next save writes the whole file as UTF-8 in place of the old one.
TEST(Settings, LinesThatAreNotUtf8AreReadAsLatin1AndSavedAsUtf8) {
    struct Case {
        const char* name;
        QByteArray content;
        QString destination;  // Directory/Destination as read; "?" when absent
        int left;             // Form/Left as read; 0 when absent
        QString other;        // Other/x as read; "?" when absent
        QByteArray saved;     // what a save writes before any change
    };
    const Case cases[] = {
        {"Latin-1 value in Destination", "[Directory]\nDestination=/home/u/M\xfasica\nfolder=1\n",
         QStringLiteral("/home/u/Música"), 0, "?",
         "[Directory]\nDestination=/home/u/M\xc3\xbasica\nfolder=1\n"},
        {"Latin-1 in a comment", "; r\xe9glages de Vospa\n[Form]\nLeft=7\n", "?", 7, "?",
         "; r\xc3\xa9glages de Vospa\n\n[Form]\nLeft=7\n"},
        {"mixed UTF-8 and Latin-1 lines",
         "[Directory]\nDestination=/srv/Caf\xc3\xa9 \xe2\x99\xab\n[Form]\nLeft=3\n"
         "[Other]\nx=Cr\xe8me br\xfbl\xe9"
         "e\n",
         QStringLiteral("/srv/Café ♫"), 3, QStringLiteral("Crème brûlée"),
         "[Directory]\nDestination=/srv/Caf\xc3\xa9 \xe2\x99\xab\n\n[Form]\nLeft=3\n\n"
         "[Other]\nx=Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
         "e\n"},
        // A line is in one encoding: UTF-8 beside a Latin-1 byte on the same line is Latin-1 too.
        {"UTF-8 and Latin-1 on one line", "[Other]\nx=Caf\xc3\xa9 \xe9t\xe9\n[Form]\nLeft=1\n", "?",
         1, QStringLiteral("CafÃ© été"),
         "[Other]\nx=Caf\xc3\x83\xc2\xa9 \xc3\xa9t\xc3\xa9\n\n[Form]\nLeft=1\n"},
        // Overlong forms, UTF-16 surrogates and code points beyond U+10FFFF are not UTF-8: they
        // never read as the characters they seem to encode (no hidden "/" or "..").
        {"overlong UTF-8 sequences",
         "[Directory]\nDestination=/a\xc0\xaf..\xe0\x80\xaf"
         "b\n[Form]\nLeft=2\n",
         QStringLiteral("/aÀ¯..à\u0080¯b"), 2, "?",
         "[Directory]\nDestination=/a\xc3\x80\xc2\xaf..\xc3\xa0\xc2\x80\xc2\xaf"
         "b\n\n"
         "[Form]\nLeft=2\n"},
        {"UTF-8 surrogate and beyond U+10FFFF", "[Other]\nx=\xed\xa0\x80|\xf4\x90\x80\x80\n", "?",
         0, QStringLiteral("í\u00a0\u0080|ô\u0090\u0080\u0080"),
         "[Other]\nx=\xc3\xad\xc2\xa0\xc2\x80|\xc3\xb4\xc2\x90\xc2\x80\xc2\x80\n"},
        {"Latin-1 section name",
         "[Pr\xe9"
         "f\xe9rences]\nx=1\n[Form]\nLeft=4\n",
         "?", 4, "?",
         "[Pr\xc3\xa9"
         "f\xc3\xa9rences]\nx=1\n\n[Form]\nLeft=4\n"},
        {"UTF-8 cut short at the end", "[Form]\nLeft=5\n[Other]\nx=\xe2\x82", "?", 5,
         QStringLiteral("â\u0082"), "[Form]\nLeft=5\n\n[Other]\nx=\xc3\xa2\xc2\x82\n"},
        {"byte order mark, then Latin-1", "\xef\xbb\xbf[Directory]\r\nDestination=/M\xfasica\r\n",
         QStringLiteral("/Música"), 0, "?", "[Directory]\nDestination=/M\xc3\xbasica\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = testenv::makeTempDir("settings");
        const QString path = dataIni(dir);
        writeAll(path, c.content);
        Settings s(path);
        EXPECT_FALSE(s.wasRejected());
        EXPECT_TRUE(s.wasReadLeniently());
        EXPECT_EQ(s.ReadString("Directory", "Destination", "?"), c.destination);
        EXPECT_EQ(s.ReadInteger("Form", "Left", 0), c.left);
        EXPECT_EQ(s.ReadString("Other", "x", "?"), c.other);
        EXPECT_EQ(s.toBytes(), c.saved);

        // The window writes back what it read, plus its own values; the file is replaced in
        // place, not moved aside, and is UTF-8 that reads the same without any leniency.
        s.WriteString("Directory", "Destination", s.ReadString("Directory", "Destination", "?"));
        s.WriteInteger("SKIN", "id", 2);
        QString error;
        ASSERT_TRUE(s.UpdateFile(&error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path + ".bak"));
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"Data.ini"});
        const QByteArray written = readAll(path);
        EXPECT_TRUE(written.startsWith(c.saved.left(c.saved.size() - 1))) << written.toStdString();
        Settings again(path);
        EXPECT_FALSE(again.wasRejected());
        EXPECT_FALSE(again.wasReadLeniently());
        EXPECT_EQ(again.ReadString("Directory", "Destination", "?"), c.destination);
        EXPECT_EQ(again.ReadInteger("Form", "Left", 0), c.left);
        EXPECT_EQ(again.ReadString("Other", "x", "?"), c.other);
        EXPECT_EQ(again.ReadInteger("SKIN", "id", 0), 2);
    }
    // A file that is UTF-8 throughout is not a lenient read.
    EXPECT_FALSE(Settings::fromBytes(kSampleText)->wasReadLeniently());
}

TEST(Settings, UnusualButReadableFilesAreTakenIn) {
    QByteArray atLimit = "[Form]\nLeft=5\n";
    atLimit += QByteArray(Settings::kMaxFileBytes - atLimit.size() - 1, ';') + '\n';
    ASSERT_EQ(atLimit.size(), Settings::kMaxFileBytes);
    struct Case {
        const char* name;
        QByteArray content;
        int left;  // expected Form/Left
    };
    const Case cases[] = {
        {"exactly the size limit", atLimit, 5},
        {"empty file", "", 0},
        {"a 100 KB single line", QByteArray(100 * 1000, 'x'), 0},
        {"a 100 KB line of brackets", QByteArray(100 * 1000, '['), 0},
        {"a 100 KB key name", QByteArray(100 * 1000, 'k') + "=1\n[Form]\nLeft=3\n", 3},
        {"a 100 KB section name", "[" + QByteArray(100 * 1000, 's') + "]\nLeft=2\n", 0},
        {"Windows line ends", "[Form]\r\nLeft=4\r\nTop=1\r\n", 4},
        {"old Mac line ends", "[Form]\rLeft=6\rTop=1\r", 6},
        {"UTF-8 byte order mark", "\xef\xbb\xbf[Form]\nLeft=7\n", 7},
        {"blanks around names", "  [  Form  ]  \n  Left  =  8  \n", 8},
        {"keys before any section", "Left=1\n[Form]\nLeft=9\n", 9},
        {"unclosed section header", "[Form\nLeft=1\n", 0},
        {"repeated section", "[Form]\nTop=1\n[Other]\n[form]\nLeft=10\n", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dataIni(testenv::makeTempDir("settings"));
        writeAll(path, c.content);
        Settings s(path);
        EXPECT_FALSE(s.wasRejected());
        EXPECT_EQ(s.ReadInteger("Form", "Left", 0), c.left);
        EXPECT_EQ(s.ReadInteger("SKIN", "id", 0), 0);
        writeAsWindow(s, kSample);
        QString error;
        ASSERT_TRUE(s.UpdateFile(&error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path + ".bak"));
        expectState(Settings(path), kSample);
    }
}

TEST(Settings, AFolderOrADeviceInPlaceOfTheFileGivesDefaults) {
    const QString dir = testenv::makeTempDir("settings");
    QDir(dir).mkdir("Data.ini");
    Settings folder(dataIni(dir));
    EXPECT_TRUE(folder.wasRejected());
    expectDefaults(folder);

    // A device that never ends must not be read.
    Settings zero(QStringLiteral("/dev/zero"));
    EXPECT_TRUE(zero.wasRejected());
    expectDefaults(zero);
}

TEST(Settings, DefaultDestinationIsTheMusicFolder) {
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    ASSERT_FALSE(music.isEmpty());
    EXPECT_EQ(Settings::defaultDestination(), QDir::toNativeSeparators(music));
    // The test wrapper gives every test its own home with a Music folder.
    EXPECT_EQ(Settings::defaultDestination(),
              QDir::toNativeSeparators(qEnvironmentVariable("HOME") + "/Music"));
}

}  // namespace
