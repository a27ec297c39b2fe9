#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

const QString kCatalogue = QStringLiteral("vospa-recorder");

// The installed catalogues come first, found from the executable so that a moved prefix still
// finds its own; a package may update them without a rebuild. The copy built into the program
// serves the build tree, the tests and a program run from anywhere else.
QStringList catalogueFolders() {
    return {QDir(QCoreApplication::applicationDirPath())
                .absoluteFilePath(QStringLiteral(VOSPA_TRANSLATIONS_FROM_BIN)),
            QStringLiteral(":/i18n")};
}

// The language the user prefers first among those we can show: English (the texts in the
// source) ends the search, as does the C locale.
bool loadProgramCatalogue(QTranslator* translator) {
    for (const QString& tag : QLocale::system().uiLanguages()) {
        const QLocale language(tag);
        if (language.language() == QLocale::English || language.language() == QLocale::C)
            return false;
        for (const QString& folder : catalogueFolders())
            if (translator->load(language, kCatalogue, QStringLiteral("_"), folder)) return true;
    }
    return false;
}

}  // namespace

bool installTranslations(QCoreApplication* app) {
    auto* program = new QTranslator(app);
    if (!loadProgramCatalogue(program)) {
        delete program;
        return false;
    }
    // Qt's catalogue for the same language: Yes, No, Cancel and the file dialog.
    auto* qt = new QTranslator(app);
    if (qt->load(QLocale(program->language()), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    QCoreApplication::installTranslator(program);
    return true;
}
