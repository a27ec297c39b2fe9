#include "Translations.h"
#include "WindowFixture.h"
#include "widgets/Gallery.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>

// The window in the language the environment asks for. Each run of this test has its own
// VOSPA_TEST_LANGUAGE (see CMakeLists.txt), which run-isolated.sh turns into LANGUAGE: the
// translations are installed through the same function main() uses, before the window is built.

namespace {

// What the user sees in each language: texts from the window's layout, from the code that fills
// it, from the command line, and Qt's own standard buttons.
struct Texts {
    const char* language;
    const char* stop;
    const char* settingsTab;
    const char* inputDevice;
    const char* inputDescription;
    const char* recentCaption;
    const char* cancelButton;
    const char* helpLine;
    const char* notRunning;
    const char* noDisplay;
};

const Texts kTexts[] = {
    {"en", "Stop", "Settings", "Input Device", "The input to record from", "Recent Records",
     "Cancel", "Vospa Audio Recorder: records audio inputs to MP3, Ogg, FLAC, AAC, WAV or raw PCM.",
     "vospa-recorder: not running",
     "vospa-recorder: no display found (DISPLAY and WAYLAND_DISPLAY are unset)."},
    {"de", "Stopp", "Einstellungen", "Eingabegerät", "Der Eingang, von dem aufgenommen wird",
     "Letzte Aufnahmen", "Abbrechen",
     "Vospa Audio Recorder: nimmt Audioeingänge als MP3, Ogg, FLAC, AAC, WAV oder rohes PCM auf.",
     "vospa-recorder: läuft nicht",
     "vospa-recorder: keine Anzeige gefunden (DISPLAY und WAYLAND_DISPLAY sind nicht gesetzt)."},
    {"fr", "Arrêter", "Paramètres", "Périphérique d’entrée", "L’entrée à enregistrer",
     "Enregistrements récents", "Annuler",
     "Vospa Audio Recorder\u00a0: enregistre les entrées audio en MP3, Ogg, FLAC, AAC, WAV ou PCM "
     "brut.",
     "vospa-recorder: n’est pas en cours d’exécution",
     "vospa-recorder: aucun affichage trouvé (DISPLAY et WAYLAND_DISPLAY ne sont pas définis)."},
    {"es", "Detener", "Configuración", "Dispositivo de entrada", "La entrada que se graba",
     "Grabaciones recientes", "Cancelar",
     "Vospa Audio Recorder: graba entradas de audio en MP3, Ogg, FLAC, AAC, WAV o PCM sin "
     "formato.",
     "vospa-recorder: no se está ejecutando",
     "vospa-recorder: no se encontró ninguna pantalla (DISPLAY y WAYLAND_DISPLAY no están "
     "definidas)."},
};

// Each run's LANGUAGE and the language the program must then speak: the first one it has,
// English ending the search.
const std::pair<const char*, const char*> kRuns[] = {
    {"", "en"},   {"en", "en"},    {"de", "de"},    {"fr", "fr"},
    {"es", "es"}, {"de_AT", "de"}, {"pt:fr", "fr"}, {"en_GB:de", "en"},
};

const Texts* expectedTexts() {
    const QByteArray run = qgetenv("VOSPA_TEST_LANGUAGE");
    for (const auto& [asked, spoken] : kRuns) {
        if (run != asked) continue;
        for (const Texts& t : kTexts)
            if (qstrcmp(t.language, spoken) == 0) return &t;
    }
    return nullptr;
}

class WindowLanguageTest : public WindowTest {
protected:
    const Texts* expected = expectedTexts();

    void SetUp() override {
        ASSERT_NE(expected, nullptr) << "no expectation for VOSPA_TEST_LANGUAGE=\""
                                     << qgetenv("VOSPA_TEST_LANGUAGE").toStdString() << "\"";
        // Installed once per process, as main() does.
        static const bool installed = installTranslations(qApp);
        EXPECT_EQ(installed, qstrcmp(expected->language, "en") != 0);
    }
};

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

TEST_F(WindowLanguageTest, TheWindowSpeaksTheUsersLanguage) {
    TfrmVospaRecorder* window = open();
    settle();
    const auto& form = window->form();
    EXPECT_EQ(form.btnstop->text(), text(expected->stop));
    EXPECT_EQ(form.cxPageControl2->tabText(form.cxPageControl2->indexOf(form.cxTabSheet6)),
              text(expected->settingsTab));
    EXPECT_EQ(form.cxLabel9->text(), text(expected->inputDevice));
    EXPECT_EQ(form.cmbDevice->accessibleDescription(), text(expected->inputDescription));
    EXPECT_EQ(form.grpRecent->caption(), text(expected->recentCaption));
    closeWindow();
}

// How wide a button must be for its whole text: the text beside its icon in the style's room for
// them (a push button's size hint adds a style minimum, which says nothing about clipping).
int neededWidth(QAbstractButton* b) {
    const QString shown = QString(b->text()).remove(QLatin1Char('&'));
    const int textWidth = b->fontMetrics().horizontalAdvance(shown);
    const bool check = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    if (!check && !qobject_cast<QPushButton*>(b)) return b->sizeHint().width();
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    const QRect room = b->style()->subElementRect(
        check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &opt, b);
    const int iconWidth = !check && !b->icon().isNull() ? b->iconSize().width() + 4 : 0;
    // What the button's width lacks for the text, added to the width it has.
    return b->width() + std::max(0, textWidth + iconWidth - room.width());
}

// The window's size and its controls' places are fixed: each text must fit the place it has, on
// every page, in the expanded window.
TEST_F(WindowLanguageTest, EveryTextFitsItsPlace) {
    TfrmVospaRecorder* window = open();
    settle();
    if (window->form().btnMore->text().isEmpty() || window->height() < 400)
        window->form().btnMore->click();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTabWidget* pages = window->form().cxPageControl2;
    QStringList cut;
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QApplication::processEvents();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->width() <= 0) continue;
            QString text;
            int needed = 0;
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                text = b->text();
                needed = neededWidth(b);
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                if (l->wordWrap() || l->textFormat() == Qt::RichText) continue;
                text = l->text();
                needed = l->sizeHint().width();
            }
            if (text.isEmpty() || needed <= w->width()) continue;
            const QString entry = QStringLiteral("%1 \"%2\" needs %3 px, has %4")
                                      .arg(w->objectName(), text)
                                      .arg(needed)
                                      .arg(w->width());
            if (!cut.contains(entry)) cut.append(entry);
        }
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    closeWindow();
}

TEST_F(WindowLanguageTest, QtsOwnButtonsSpeakTheSameLanguage) {
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')),
              text(expected->cancelButton));
}

// The program itself, started as the user starts it, from a terminal without a display: what
// it answers before any window is made.
TEST_F(WindowLanguageTest, TheCommandLineSpeaksTheUsersLanguage) {
    const struct {
        QStringList args;
        int exitCode;
        bool onStdout;
        const char* Texts::*line;
    } cases[] = {
        {{QStringLiteral("--help")}, 0, true, &Texts::helpLine},
        {{QStringLiteral("--stop")}, 1, false, &Texts::notRunning},
        {{}, 1, false, &Texts::noDisplay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VOSPA_PROGRAM), c.args);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), c.exitCode);
        const QString out = QString::fromUtf8(c.onStdout ? program.readAllStandardOutput()
                                                         : program.readAllStandardError());
        EXPECT_TRUE(out.contains(text(expected->*c.line))) << out.toStdString();
    }
}

}  // namespace
