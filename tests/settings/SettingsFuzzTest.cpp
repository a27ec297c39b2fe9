#include <gtest/gtest.h>

#include "Settings.h"
#include "TestEnv.h"

#include <QFile>
#include <QRandomGenerator>

#include <array>
#include <limits>

// Random documents through the settings class: mutations of a valid file with random bytes,
// brackets, '=', line breaks, NUL bytes and long lines. Every document is loaded, all eight keys
// are read and written back, and the saved document is loaded again. Nothing may crash, reads must
// be consistent, keys that are absent must give their defaults, and what the window writes must
// read back. Failures print the seed and the case so that they can be replayed
// (VOSPA_FUZZ_SEED, VOSPA_FUZZ_CASES).

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultCases = 40000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kDefaultCases = 40000;
#else
constexpr int kDefaultCases = 150000;
#endif
#else
constexpr int kDefaultCases = 150000;
#endif

struct Key {
    const char* section;
    const char* key;
};
constexpr std::array<Key, 8> kKeys{{{"Form", "Left"},
                                    {"Form", "Top"},
                                    {"Directory", "Destination"},
                                    {"DEVICE", "DevID"},
                                    {"FORMAT", "Output"},
                                    {"Directory", "folder"},
                                    {"SKIN", "id"},
                                    {"FORMSIZE", "collapse"}}};
constexpr int kDestination = 2;

const QByteArray kSeedDocument =
    "; Vospa settings\n\n"
    "[Form]\nLeft=120\nTop=-40\nWidth = 640\n\n"
    "[Directory]\nDestination=/home/u/Music\n; open after recording\nfolder=1\n\n"
    "[DEVICE]\nDevID=0x1\n\n"
    "[FORMAT]\nOutput= 2 \n\n"
    "# accent\n[SKIN]\nid=3\n\n"
    "[Plugins]\nlist=\"a, b\"\n\n"
    "[FORMSIZE]\ncollapse=7\n";

const std::array<QByteArray, 24> kTokens{{
    "[",
    "]",
    "=",
    "\n",
    "\r\n",
    "\r",
    QByteArray("\0", 1),
    ";",
    "#",
    "\"",
    " ",
    "\t",
    "0x",
    "-",
    "[Form]",
    "Left",
    "[formsize]\ncollapse=",
    "<<<END_OF_TEXT\n",
    "\xff",
    "\xef\xbb\xbf",
    "\xe2\x99\xab",
    "\xf0\x9f",
    "2147483648",
    "\n[Directory]\nDestination=",
}};

// Mostly printable text, so that most documents are taken in and reach the parser; now and then
// any byte, which makes the document fail the text check.
char randomByte(QRandomGenerator& gen) {
    return gen.bounded(8) == 0 ? char(gen.bounded(256)) : char(0x20 + gen.bounded(0x5f));
}

QByteArray mutate(QRandomGenerator& gen, QByteArray doc) {
    const int steps = 1 + gen.bounded(8);
    for (int i = 0; i < steps; ++i) {
        const qsizetype pos = doc.isEmpty() ? 0 : gen.bounded(doc.size() + 1);
        switch (gen.bounded(9)) {
            case 0:  // overwrite one byte
                if (!doc.isEmpty()) doc[gen.bounded(doc.size())] = randomByte(gen);
                break;
            case 1:  // insert a random byte
                doc.insert(pos, randomByte(gen));
                break;
            case 2:
            case 3:  // insert a token
                doc.insert(pos, kTokens[gen.bounded(int(kTokens.size()))]);
                break;
            case 4:  // delete a range
                doc.remove(pos, gen.bounded(40));
                break;
            case 5:  // duplicate a range
                doc.insert(pos, doc.mid(gen.bounded(doc.size() + 1), gen.bounded(60)));
                break;
            case 6:  // cut the document
                doc.truncate(pos);
                break;
            case 7:  // a long line now and then
                if (gen.bounded(20) == 0) doc.insert(pos, QByteArray(500 + gen.bounded(4000), 'x'));
                break;
            case 8:  // random bytes
                for (int n = gen.bounded(16); n > 0; --n) doc.insert(pos, randomByte(gen));
                break;
        }
    }
    return doc;
}

QString randomText(QRandomGenerator& gen) {
    static const char16_t kChars[] = {
        u'a', u'/', u' ', u'\t',     u'"',      u'\n',     u'\r',     u'\0', u'=', u';',
        u'[', u']', u'#', u'\u00e9', u'\u266b', u'\xd83c', u'\xdfb5', u'0',  u'x'};
    QString text;
    const int length = gen.bounded(10) == 0 ? gen.bounded(3000) : gen.bounded(12);
    for (int i = 0; i < length; ++i) text += QChar(kChars[gen.bounded(int(std::size(kChars)))]);
    return text;
}

// What a written text reads back as: one line, nothing after a NUL, at most 2047 characters.
QString expectedReadBack(const QString& written) {
    QString text = QString::fromUtf8(written.toUtf8());
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) text.truncate(nul);
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    if (text.size() > Settings::kMaxValueLength) {
        text.truncate(Settings::kMaxValueLength);
        if (text.back().isHighSurrogate()) text.chop(1);
    }
    return text;
}

struct Reads {
    std::array<QString, 8> values;  // integer keys as "int:<n>" or "none"; Destination as text
    bool operator==(const Reads&) const = default;
};

// Reads every key with two different defaults and checks that the answers agree with each other.
// Returns an empty string on success, else what went wrong.
std::string readAll(const Settings& s, Reads* out) {
    for (size_t i = 0; i < kKeys.size(); ++i) {
        const QString section = QString::fromLatin1(kKeys[i].section);
        const QString key = QString::fromLatin1(kKeys[i].key);
        if (int(i) == kDestination) {
            const QString a = s.ReadString(section, key, QStringLiteral("default-a"));
            const QString b = s.ReadString(section, key, QStringLiteral("default-b"));
            if (a.size() > Settings::kMaxValueLength) return "string longer than the limit";
            const bool absent = a == QLatin1String("default-a") && b == QLatin1String("default-b");
            if (!absent && a != b) return "string read depends on the default";
            out->values[i] = absent ? QStringLiteral("none") : a;
            continue;
        }
        const int a = s.ReadInteger(section, key, 1111);
        const int b = s.ReadInteger(section, key, -2222);
        const bool notInteger = a == 1111 && b == -2222;
        if (!notInteger && a != b) return "integer read depends on the default";
        const bool t = s.ReadBool(section, key, true);
        const bool f = s.ReadBool(section, key, false);
        if (notInteger ? (!t || f) : (t != (a != 0) || f != (a != 0))) {
            return "boolean read disagrees with the integer read of " + std::string(kKeys[i].key);
        }
        out->values[i] = notInteger ? QStringLiteral("none") : QStringLiteral("int:%1").arg(a);
    }
    // Keys that no document holds give their defaults.
    if (s.ReadInteger(QStringLiteral("NeverWrittenSection"), QStringLiteral("Left"), 42) != 42 ||
        s.ReadString(QStringLiteral("Form"), QStringLiteral("NeverWrittenKey"), "d") != "d" ||
        s.ReadBool(QStringLiteral("FORMSIZE"), QStringLiteral("NeverWrittenKey"), true) != true) {
        return "an absent key did not give its default";
    }
    return {};
}

std::string checkOne(QRandomGenerator& gen, const QByteArray& doc, const QString& path,
                     bool* rejected) {
    std::unique_ptr<Settings> s;
    if (path.isEmpty()) {
        s = Settings::fromBytes(doc);
    } else {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(doc) != doc.size()) {
            return "could not write the case file";
        }
        f.close();
        s = std::make_unique<Settings>(path);
    }
    *rejected = s->wasRejected();
    Reads first;
    if (std::string e = readAll(*s, &first); !e.empty()) return e;
    if (s->wasRejected() &&
        first != Reads{{"none", "none", "none", "none", "none", "none", "none", "none"}}) {
        return "a rejected document gave values";
    }

    // Our own save of the document is acceptable text and reads the same.
    const QByteArray saved = s->toBytes();
    const auto reloaded = Settings::fromBytes(saved);
    if (reloaded->wasRejected()) return "the saved document is rejected when loaded";
    Reads second;
    if (std::string e = readAll(*reloaded, &second); !e.empty()) return "after save: " + e;
    if (second != first) return "the saved document reads differently";
    // A save may tidy the layout once (a comment that starts the file gets its blank line), but
    // saving again must not change anything: nothing may grow or move from save to save.
    const QByteArray savedTwice = reloaded->toBytes();
    if (Settings::fromBytes(savedTwice)->toBytes() != savedTwice) {
        return "the document keeps changing from save to save:\n" + savedTwice.toStdString();
    }

    // The window's writes read back, also after another save and load.
    const int left = int(gen.generate());
    const int collapse = gen.bounded(3) == 0 ? std::numeric_limits<int>::min() : gen.bounded(8);
    const QString destination = randomText(gen);
    const bool folder = gen.bounded(2) == 1;
    s->WriteInteger("Form", "Left", left);
    s->WriteInteger("Form", "Top", -left);
    s->WriteString("Directory", "Destination", destination);
    s->WriteInteger("DEVICE", "DevID", -1);
    s->WriteInteger("FORMAT", "Output", 5);
    s->WriteInteger("SKIN", "id", std::numeric_limits<int>::max());
    s->WriteBool("Directory", "folder", folder);
    s->WriteInteger("FORMSIZE", "collapse", collapse);
    const auto written = Settings::fromBytes(s->toBytes());
    for (const Settings* r : {s.get(), written.get()}) {
        if (r->ReadInteger("Form", "Left", 0) != left ||
            r->ReadInteger("Form", "Top", 0) != -left ||
            r->ReadString("Directory", "Destination", "?") != expectedReadBack(destination) ||
            r->ReadInteger("DEVICE", "DevID", 0) != -1 ||
            r->ReadInteger("FORMAT", "Output", 0) != 5 ||
            r->ReadInteger("SKIN", "id", 0) != std::numeric_limits<int>::max() ||
            r->ReadBool("Directory", "folder", !folder) != folder ||
            r->ReadInteger("FORMSIZE", "collapse", 0) != collapse) {
            return r == s.get() ? "a written value does not read back"
                                : "a written value does not read back after save and load";
        }
    }
    return {};
}

TEST(SettingsFuzz, RandomDocumentsNeverBreakTheSettings) {
    const quint32 seed = qEnvironmentVariableIsSet("VOSPA_FUZZ_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VOSPA_FUZZ_SEED"))
                             : 20240611u;
    const int cases = qEnvironmentVariableIsSet("VOSPA_FUZZ_CASES")
                          ? qEnvironmentVariableIntValue("VOSPA_FUZZ_CASES")
                          : kDefaultCases;
    // Every so often a case goes through a real file, to cover the constructor's own reading.
    const QString path = testenv::makeTempDir("settings-fuzz") + QStringLiteral("/Data.ini");
    QRandomGenerator gen(seed);
    int rejected = 0;
    for (int i = 0; i < cases; ++i) {
        // Mutations pile up over a few rounds before starting again from the valid document.
        static QByteArray doc;
        if (i % 4 == 0) doc = kSeedDocument;
        doc = mutate(gen, doc);
        const bool viaFile = i % 500 == 0;
        bool wasRejected = false;
        const std::string failure = checkOne(gen, doc, viaFile ? path : QString(), &wasRejected);
        rejected += wasRejected;
        ASSERT_TRUE(failure.empty())
            << failure << " (seed " << seed << ", case " << i << ") document:\n"
            << doc.toPercentEncoding(" \n[]=;#\"").toStdString();
    }
    // The mutations must reach both sides of the text check, or the run proves little.
    EXPECT_GT(rejected, cases / 20);
    EXPECT_LT(rejected, cases - cases / 20);
    std::printf("%d cases, %d rejected documents\n", cases, rejected);
}

}  // namespace
