// The program as a user installs it: `cmake --install` into a temporary prefix puts the program,
// its menu entry, its software-centre metadata and its themed icons where the desktop finds
// them, and the desktop's own validators accept them. The command line answers --help and
// --version, and refuses unknown options, without any display.

#include "TestEnv.h"
#include "icons/Icons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString kAppId = QStringLiteral(VOSPA_APP_ID);

// exitCode stays -1 when the program did not start, did not finish in time or crashed, so any
// check against 0, 1 or 2 fails then; err then holds the reason instead of the program's output.
struct ProcessResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end with no display at all, as from a text console or ssh.
ProcessResult run(const QString& program, const QStringList& args) {
    // QT_QPA_PLATFORM is removed with the display variables so that a platform chosen for the test
    // run does not reach the child and hand it a display after all.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProcessResult r;
    // On a start failure or the 60 s timeout the child is killed and reaped before returning, so
    // the QProcess is not destroyed while its process still runs.
    if (!p.waitForStarted() || !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not start or did not finish: ") + program;
        return r;
    }
    // After a crash exitCode() means nothing, so it is mapped to the same -1 as a failed start.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// findExecutable searches PATH and gives an empty string when nothing is found, which the
// validator test asserts against.
QString tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The keys of the [Desktop Entry] group, as the desktop reads them: values are raw strings
// (lists keep their ';' separators).
QMap<QString, QString> desktopEntry(const QString& fileName) {
    QFile file(fileName);
    QMap<QString, QString> keys;
    // A file that cannot be opened gives an empty map, which the menu-entry test reports with the
    // file's path.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Any group header ends the previous group; only an exact "[Desktop Entry]" line turns
        // reading on, so keys of action groups are never mixed in.
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QStringLiteral("[Desktop Entry]");
        } else if (inGroup && line.contains(QLatin1Char('=')) &&
                   !line.startsWith(QLatin1Char('#'))) {
            // The split is at the first '=', so values may contain '=': "Exec=vospa-recorder
            // --x=1" gives key "Exec" and value "vospa-recorder --x=1". A repeated key keeps its
            // last value.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
    }
    return keys;
}

// Every test here reads the same static install result, made once in SetUpTestSuite; SetUp only
// asserts it, so each test fails with cmake's output rather than on a missing file. A suite whose
// fixture derives from this class inherits SetUpTestSuite, so it installs again into a fresh
// prefix of its own.
class Installed : public ::testing::Test {
protected:
    static inline QString prefix;
    static inline ProcessResult install;

    static void SetUpTestSuite() {
        prefix = testenv::makeTempDir(QStringLiteral("prefix"));
        install = run(QStringLiteral(VOSPA_CMAKE),
                      {QStringLiteral("--install"), QStringLiteral(VOSPA_BUILD_DIR),
                       QStringLiteral("--prefix"), prefix});
    }

    void SetUp() override {
        ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();
    }

    // relative must not start with '/', or the result holds a double slash.
    static QString path(const QString& relative) { return prefix + QLatin1Char('/') + relative; }
    static QString desktopFile() {
        return path(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"));
    }
    static QString metainfoFile() {
        return path(QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"));
    }
};

TEST_F(Installed, TheProgramRunsFromTheInstalledBinFolder) {
    const QFileInfo program(path(QStringLiteral("bin/vospa-recorder")));
    ASSERT_TRUE(program.isFile()) << program.filePath().toStdString();
    EXPECT_TRUE(program.isExecutable());
    const ProcessResult r = run(program.filePath(), {QStringLiteral("--version")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The whole of stdout must be this one line, trailing newline included, with no display
    // present.
    EXPECT_EQ(r.out, QStringLiteral("vospa-recorder " VOSPA_VERSION "\n"));
}

TEST_F(Installed, TheMenuEntryStartsTheProgramWithItsIcon) {
    const QMap<QString, QString> entry = desktopEntry(desktopFile());
    ASSERT_FALSE(entry.isEmpty()) << desktopFile().toStdString();
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Vospa Audio Recorder"));
    EXPECT_FALSE(entry.value(QStringLiteral("GenericName")).isEmpty());
    EXPECT_FALSE(entry.value(QStringLiteral("Comment")).isEmpty());
    // The launcher finds Exec on PATH: it must be the installed program's own name.
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("vospa-recorder"));
    // Joining bin/ with Exec only works because Exec is a bare program name without arguments, as
    // the check above demands.
    EXPECT_TRUE(
        QFileInfo::exists(path(QStringLiteral("bin/") + entry.value(QStringLiteral("Exec")))));
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), kAppId);
    EXPECT_EQ(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));
    EXPECT_EQ(entry.value(QStringLiteral("Categories")),
              QStringLiteral("AudioVideo;Audio;Recorder;"));
    // Qt names the X11 window class after the application name the program sets.
    EXPECT_EQ(entry.value(QStringLiteral("StartupWMClass")),
              QStringLiteral("Vospa Audio Recorder"));
}

TEST_F(Installed, TheDesktopValidatorsAcceptTheMenuEntryAndTheMetadata) {
    const QString desktopValidate = tool("desktop-file-validate");
    const QString appstream = tool("appstreamcli");
    // A missing validator fails the test rather than skipping it; the message names the script
    // that installs the tools.
    ASSERT_FALSE(desktopValidate.isEmpty())
        << "desktop-file-validate missing: scripts/deps.sh test";
    ASSERT_FALSE(appstream.isEmpty()) << "appstreamcli missing: scripts/deps.sh test";
    ProcessResult r = run(desktopValidate, {desktopFile()});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // desktop-file-validate also reports hints with status 0: the file must be clean.
    EXPECT_EQ(r.out.trimmed(), QString()) << r.out.toStdString();
    // --no-net keeps appstreamcli from checking URLs online, so the check runs without a network.
    r = run(appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfoFile()});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
}

TEST_F(Installed, TheMetadataNamesThisApplicationAndRelease) {
    QFile file(metainfoFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << metainfoFile().toStdString();
    const QString xml = QString::fromUtf8(file.readAll());
    // These are plain substring checks on the raw XML, not a parse: attribute order and spacing
    // must match exactly. The content_rating and release entries stop before '>', so further
    // attributes may follow.
    for (const QString& expected : {
             QStringLiteral("<component type=\"desktop-application\">"),
             QStringLiteral("<id>") + kAppId + QStringLiteral("</id>"),
             QStringLiteral("<launchable type=\"desktop-id\">") + kAppId +
                 QStringLiteral(".desktop</launchable>"),
             QStringLiteral("<project_license>LicenseRef-proprietary</project_license>"),
             QStringLiteral("<url type=\"homepage\">https://www.quorvel.example</url>"),
             QStringLiteral("<developer_name>Quorvel Software</developer_name>"),
             QStringLiteral("<content_rating type=\"oars-1.1\""),
             QStringLiteral("<release version=\"" VOSPA_VERSION "\""),
         })
        EXPECT_TRUE(xml.contains(expected)) << expected.toStdString();
}

// The parameter is the icon's edge length in pixels.
class InstalledIcon : public Installed, public ::testing::WithParamInterface<int> {};

// Every size the icon theme looks up, drawn at that size, and the same picture as the window
// icon wherever the program has one of that size.
TEST_P(InstalledIcon, IsTheWindowIconAtItsSize) {
    const int size = GetParam();
    const QString file = path(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + kAppId +
                              QStringLiteral(".png"));
    QImage image;
    ASSERT_TRUE(image.load(file, "PNG")) << file.toStdString();
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_TRUE(image.hasAlphaChannel());
    // After conversion to ARGB32, qAlpha(pixel()) gives straight alpha whatever format the PNG was
    // loaded in.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Only the top-right corner pixel is sampled.
    EXPECT_EQ(qAlpha(image.pixel(size - 1, 0)), 0) << "the corners stay transparent";
    int opaque = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) opaque += qAlpha(image.pixel(x, y)) > 200;
    // More than an eighth of the pixels must be nearly opaque: at 16 px that is over 32 of the 256
    // pixels with alpha above 200.
    EXPECT_GT(opaque, size * size / 8) << "the microphone is drawn";

    const QIcon windowIcon = icons::appIcon();
    // Pixel equality is only required for sizes the window icon lists exactly; other sizes are
    // checked for being drawn only.
    if (windowIcon.availableSizes().contains(QSize(size, size))) {
        const QImage shown =
            windowIcon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image, shown);
    }
}

// The name generator gives test names such as Sizes/InstalledIcon.IsTheWindowIconAtItsSize/px16.
INSTANTIATE_TEST_SUITE_P(Sizes, InstalledIcon, ::testing::Values(16, 22, 24, 32, 48, 64, 128, 256),
                         [](const auto& info) { return "px" + std::to_string(info.param); });

struct CommandCase {
    const char* name;
    QStringList args;
    int exitCode;
    QString stdoutHas;  // empty: nothing on stdout
    QString stderrHas;  // empty: nothing on stderr
};

// gtest uses this to show a failing case as the command it ran, instead of the struct's raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << "vospa-recorder " << c.args.join(QLatin1Char(' ')).toStdString();
}

class CommandLine : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLine, AnswersWithoutADisplay) {
    const CommandCase& c = GetParam();
    const ProcessResult r = run(QStringLiteral(VOSPA_PROGRAM), c.args);
    // The cases use 0 for an answered option, 2 for bad usage and 1 when the program cannot do
    // what it was started for.
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out.toStdString() << r.err.toStdString();
    if (c.stdoutHas.isEmpty())
        EXPECT_EQ(r.out, QString());
    else
        EXPECT_TRUE(r.out.contains(c.stdoutHas)) << r.out.toStdString();
    if (c.stderrHas.isEmpty()) {
        EXPECT_EQ(r.err, QString());
    } else {
        EXPECT_TRUE(r.err.contains(c.stderrHas)) << r.err.toStdString();
        // One clear line, not a usage dump.
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("vospa-recorder: "))) << r.err.toStdString();
    }
}

// Used as a substring of stdout, but with its newline it must still appear as a whole line.
const QString kVersionLine = QStringLiteral("vospa-recorder " VOSPA_VERSION "\n");

// Each case's name becomes its test name, so names must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        CommandCase{"Version", {"--version"}, 0, kVersionLine, {}},
        CommandCase{"ShortVersion", {"-v"}, 0, kVersionLine, {}},
        CommandCase{"Help", {"--help"}, 0, "--version", {}},
        CommandCase{"ShortHelp", {"-h"}, 0, "--help", {}},
        // Qt's own options stay accepted next to ours.
        CommandCase{
            "QtStyleOptionWithVersion", {"-style", "fusion", "--version"}, 0, kVersionLine, {}},
        CommandCase{"UnknownLongOption", {"--recrod"}, 2, {}, "recrod"},
        CommandCase{"UnknownShortOption", {"-x"}, 2, {}, "'x'"},
        CommandCase{"UnknownOptionBeforeHelp", {"--bogus", "--help"}, 2, {}, "bogus"},
        CommandCase{"StrayArgument", {"song.mp3"}, 2, {}, "song.mp3"},
        // Nothing to answer from the command line: the program wants its window.
        CommandCase{"NoOptionsNoDisplay", {}, 1, {}, "no display"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineHelp, ListsOurOptionsButNotQtsHiddenOnes) {
    const ProcessResult r = run(QStringLiteral(VOSPA_PROGRAM), {QStringLiteral("--help")});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("-h, --help"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("-v, --version"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Vospa Audio Recorder"))) << r.out.toStdString();
    // The search is a case-sensitive substring, so any help text containing the word "platform"
    // fails, not only Qt's -platform option.
    EXPECT_FALSE(r.out.contains(QStringLiteral("platform"))) << r.out.toStdString();
}

}  // namespace
