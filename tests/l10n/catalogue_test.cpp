/*
 * Checks the shipped Qt Linguist catalogues, one parameterised run per language file found in the
 * translations folder. readCatalogue flattens a .ts file into Message records, which both
 * per-language tests compare. One test runs lupdate over the sources into a temporary copy and
 * reports texts that are new, unfinished or empty. The other compares each finished translation
 * with its source for %N placeholders, accelerator marks and leading or trailing line breaks and
 * spaces.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// One translation entry; key() matches the same text across the shipped file and the lupdate copy.
struct Message {
    QString context;
    QString source;
    QString comment;
    QString translation;  // numerus forms run together
    QString type;         // "", "unfinished", "vanished" or "obsolete"

    QString key() const {
        // The separator keeps fields apart, so context "a" with source "bc" gets a different key
        // from context "ab" with source "c".
        return context + QLatin1Char('\x1f') + source + QLatin1Char('\x1f') + comment;
    }
    // Vanished and obsolete entries are texts no longer in the sources; both tests skip them.
    bool current() const {
        return type != QLatin1String("vanished") && type != QLatin1String("obsolete");
    }
    QString shown() const {
        // Line breaks are escaped so each reported problem stays on one line.
        return QStringLiteral("[%1] \"%2\"").arg(context, QString(source).replace('\n', "\\n"));
    }
};

// The messages of a Qt Linguist file; an empty list with *error set when it cannot be read.
QList<Message> readCatalogue(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    QList<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    // Fields fill as elements arrive: <name> sets the context, <message> starts a fresh record,
    // and <translation> completes and appends it, so source and comment must come before the
    // translation.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        if (name == QLatin1String("context")) {
            // A context without a <name> must not inherit the previous context's name.
            context.clear();
        } else if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            message = Message{context, {}, {}, {}, {}};
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            message.comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            messages.append(message);
        }
    }
    // On a parse error the caller gets no partial list, only the error.
    if (xml.hasError()) {
        *error = path + QStringLiteral(": ") + xml.errorString();
        return {};
    }
    return messages;
}

// The shipped catalogues: every language the program is translated into.
std::vector<std::string> shippedLanguages() {
    std::vector<std::string> languages;
    const QDir dir(QStringLiteral(VOSPA_TRANSLATIONS_DIR));
    for (const QString& file :
         dir.entryList({QStringLiteral("vospa-recorder_*.ts")}, QDir::Files, QDir::Name))
        languages.push_back(file.section(QLatin1Char('_'), 1).chopped(3).toStdString());
    return languages;
}

QString shippedPath(const std::string& language) {
    return QStringLiteral(VOSPA_TRANSLATIONS_DIR "/vospa-recorder_%1.ts")
        .arg(QString::fromStdString(language));
}

QStringList placeholders(const QString& text) {
    // Static, so the pattern is compiled once; it matches % followed by any number of digits.
    static const QRegularExpression pattern(QStringLiteral("%\\d+"));
    QStringList found;
    for (const auto& match : pattern.globalMatch(text)) found << match.captured();
    // Sorting and removing repeats makes the comparison ignore order and repetition: "%2 of %1
    // (%1)" yields {"%1", "%2"}.
    found.sort();
    found.removeDuplicates();
    return found;
}

// Accelerator marks: a lone '&' ("&&" is a literal ampersand).
int accelerators(const QString& text) {
    // "&&" is removed before counting so a literal ampersand is not taken for a mark: "Save &&
    // &Quit" counts 1.
    return int(QString(text).replace(QStringLiteral("&&"), QString()).count(QLatin1Char('&')));
}

class CatalogueTest : public ::testing::TestWithParam<std::string> {};

TEST(Catalogues, TheProgramShipsGermanFrenchAndSpanish) {
    const std::vector<std::string> languages = shippedLanguages();
    for (const char* language : {"de", "fr", "es"})
        EXPECT_NE(std::find(languages.begin(), languages.end(), language), languages.end())
            << "no catalogue for " << language;
}

// lupdate run over the program's sources, as the build runs it, into a copy of the shipped file:
// what it adds or leaves unfinished is a text the user would see in English.
TEST_P(CatalogueTest, EveryTextOfTheSourcesHasAFinishedTranslation) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shipped = shippedPath(GetParam());
    const QString fresh = dir.filePath(QFileInfo(shipped).fileName());
    ASSERT_TRUE(QFile::copy(shipped, fresh));
    // A copy of a read-only source file stays read-only, and lupdate must rewrite it.
    QFile::setPermissions(fresh, QFile::ReadOwner | QFile::WriteOwner);

    QProcess lupdate;
    // The "@" argument makes lupdate read its source list from that file.
    QStringList args{QStringLiteral("@" VOSPA_LUPDATE_LIST)};
    args << QStringLiteral(VOSPA_LUPDATE_OPTIONS).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    args << QStringLiteral("-ts") << fresh;
    lupdate.start(QStringLiteral(VOSPA_LUPDATE), args);
    // Waits at most 60 seconds.
    ASSERT_TRUE(lupdate.waitForFinished(60000)) << "lupdate did not finish";
    ASSERT_EQ(lupdate.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    QString error;
    const QList<Message> before = readCatalogue(shipped, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QList<Message> after = readCatalogue(fresh, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_FALSE(after.isEmpty()) << "lupdate found no texts";

    // Only current entries of the shipped file count as known, so a text brought back from
    // obsolete is reported as new.
    QSet<QString> known;
    for (const Message& m : before)
        if (m.current()) known.insert(m.key());
    QStringList problems;
    for (const Message& m : after) {
        if (!m.current()) continue;
        // The else-if order gives each message one label, with "new" taking precedence over
        // "unfinished".
        if (!known.contains(m.key()))
            problems << QStringLiteral("new: ") + m.shown();
        else if (m.type == QLatin1String("unfinished"))
            problems << QStringLiteral("unfinished: ") + m.shown();
        else if (m.translation.trimmed().isEmpty())
            problems << QStringLiteral("empty: ") + m.shown();
    }
    EXPECT_TRUE(problems.isEmpty())
        << "translations/vospa-recorder_" << GetParam() << ".ts needs work (run the "
        << "vospa_app_lupdate target, then translate):\n"
        << problems.join(QLatin1Char('\n')).toStdString();
}

// A translation that drops or invents a %N shows a raw placeholder or loses a file name; one
// that drops an accelerator or a line break changes how its text works and where it goes.
TEST_P(CatalogueTest, TranslationsKeepPlaceholdersAcceleratorsAndLineEnds) {
    QString error;
    const QList<Message> messages = readCatalogue(shippedPath(GetParam()), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList problems;
    for (const Message& m : messages) {
        // Unfinished entries are already reported by the other test and would add noise here.
        if (!m.current() || m.type == QLatin1String("unfinished")) continue;
        if (placeholders(m.source) != placeholders(m.translation))
            problems << QStringLiteral("placeholders %1 vs %2: ")
                                .arg(placeholders(m.source).join(QLatin1Char(',')),
                                     placeholders(m.translation).join(QLatin1Char(','))) +
                            m.shown();
        if (accelerators(m.source) != accelerators(m.translation))
            problems << QStringLiteral("accelerator: ") + m.shown();
        // A line break and a space are each checked at both ends.
        for (const QChar end : {QLatin1Char('\n'), QLatin1Char(' ')}) {
            if (m.source.endsWith(end) != m.translation.endsWith(end))
                problems << QStringLiteral("ends differently: ") + m.shown();
            if (m.source.startsWith(end) != m.translation.startsWith(end))
                problems << QStringLiteral("begins differently: ") + m.shown();
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The language code becomes the test name suffix, for example "Shipped/CatalogueTest.X/de".
INSTANTIATE_TEST_SUITE_P(Shipped, CatalogueTest, ::testing::ValuesIn(shippedLanguages()),
                         [](const auto& info) { return info.param; });

}  // namespace
