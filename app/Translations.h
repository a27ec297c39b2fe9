#pragma once

class QCoreApplication;

// Installs the program's translation for the user's language, QLocale::system() (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG), and with it Qt's own for the standard buttons and dialogs. English,
// and any language the program has no translation for, installs nothing, so the program never
// shows a mix of its English texts and another language's buttons. The translators belong to
// `app` and go with it. True when a translation was installed.
bool installTranslations(QCoreApplication* app);
