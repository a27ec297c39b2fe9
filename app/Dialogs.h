#pragma once

#include <QString>

class QWidget;

// Everything modal the window does, and opening a folder in the file browser, goes through this
// interface so that tests can script the answers and nothing blocks.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    // A warning that does not wait for the user: the program goes on (a recording keeps
    // recording) while it is shown.
    virtual void notice(QWidget* parent, const QString& title, const QString& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirm(QWidget* parent, const QString& title, const QString& text) = 0;
    // An input box with an editable default text; returns the text, or a null string on Cancel.
    virtual QString inputBox(QWidget* parent, const QString& title, const QString& prompt,
                             const QString& defaultText) = 0;
    // A folder dialog opening at *folder; true with *folder set when the user confirms a folder.
    virtual bool chooseFolder(QWidget* parent, QString* folder) = 0;
    // Opens an existing folder in the system's file browser. Anything that is not an existing
    // directory is refused (false): a path is never handed to the shell to run.
    virtual bool openFolder(const QString& folder) = 0;
};

// Dialogs that show nothing and answer every question with No or Cancel, for a window that must
// never wait on anyone: a child process a test kills, a benchmark. Warnings and notices can be
// echoed to standard error.
class SilentDialogs : public Dialogs {
public:
    explicit SilentDialogs(bool echo = false) : m_echo(echo) {}
    void warning(QWidget*, const QString& title, const QString& text) override;
    void information(QWidget*, const QString&, const QString&) override {}
    void notice(QWidget*, const QString& title, const QString& text) override;
    bool confirm(QWidget*, const QString&, const QString&) override { return false; }
    QString inputBox(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    bool chooseFolder(QWidget*, QString*) override { return false; }
    bool openFolder(const QString&) override { return false; }

private:
    bool m_echo;
};

// The real dialogs: Qt message boxes, input dialog, folder dialog and the desktop's file browser.
class QtDialogs : public Dialogs {
public:
    // For the end of the session (log-out, kill): closes every open box as Cancel/No/OK would,
    // and from now on answers every question that way without showing it, so nothing keeps the
    // program from closing.
    void dismissAll();
    bool dismissing() const { return m_dismissing; }

    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void notice(QWidget* parent, const QString& title, const QString& text) override;
    bool confirm(QWidget* parent, const QString& title, const QString& text) override;
    QString inputBox(QWidget* parent, const QString& title, const QString& prompt,
                     const QString& defaultText) override;
    bool chooseFolder(QWidget* parent, QString* folder) override;
    bool openFolder(const QString& folder) override;

private:
    bool m_dismissing = false;
};
