/*
 * Holds two implementations of the Dialogs interface. SilentDialogs shows nothing and, when echo
 * is on, writes warnings and notices to standard error. QtDialogs uses Qt's message boxes, input
 * dialog and folder dialog. Each of its asking methods first checks m_dismissing, which dismissAll
 * sets, and returns the No or Cancel answer without showing anything. openFolder is the one method
 * that does not check the flag.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <cstdio>

void SilentDialogs::warning(QWidget*, const QString& title, const QString& text) {
    // The lowered title serves as a prefix: a title "Warning" gives "warning: <text>".
    if (m_echo) std::fprintf(stderr, "%s: %s\n", qPrintable(title.toLower()), qPrintable(text));
}

void SilentDialogs::notice(QWidget*, const QString& title, const QString& text) {
    Q_UNUSED(title);
    if (m_echo) std::fprintf(stderr, "notice: %s\n", qPrintable(text));
}

void QtDialogs::dismissAll() {
    // Set before any box closes, so a handler that runs while a box closes cannot open a new box.
    m_dismissing = true;
    // Boxes may be nested (a box opened from a box's handler): close from the top down.
    for (int guard = 0; guard < 32; ++guard) {
        // A modal widget that is not a QDialog fails the cast and ends the loop.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) break;
        dialog->reject();
    }
    // Catches boxes that are not modal, such as those from notice, which activeModalWidget never
    // returns.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->close();
}

void QtDialogs::warning(QWidget* parent, const QString& title, const QString& text) {
    if (m_dismissing) return;
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

void QtDialogs::information(QWidget* parent, const QString& title, const QString& text) {
    if (m_dismissing) return;
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

void QtDialogs::notice(QWidget* parent, const QString& title, const QString& text) {
    if (m_dismissing) return;
    // The box is made on the heap, freed by WA_DeleteOnClose, and shown without modality, so show
    // returns at once.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool QtDialogs::confirm(QWidget* parent, const QString& title, const QString& text) {
    if (m_dismissing) return false;
    // Starts with no buttons so the translated Yes and No can be added with their roles.
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton* yes =
        box.addButton(QCoreApplication::translate("Dialogs", "&Yes"), QMessageBox::YesRole);
    box.addButton(QCoreApplication::translate("Dialogs", "&No"), QMessageBox::NoRole);
    box.exec();
    // Any close other than clicking Yes, such as No or closing the window, returns false.
    return box.clickedButton() == yes;
}

QString QtDialogs::inputBox(QWidget* parent, const QString& title, const QString& prompt,
                            const QString& defaultText) {
    if (m_dismissing) return QString();
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, defaultText, &ok);
    // ok is false on Cancel, and the function then returns a null string.
    return ok ? text : QString();
}

bool QtDialogs::chooseFolder(QWidget* parent, QString* folder) {
    if (m_dismissing) return false;
    const QString chosen = QFileDialog::getExistingDirectory(parent, QString(), *folder);
    // An empty result means the user cancelled; a path that is not a directory is refused too.
    // *folder is changed only on success.
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir()) return false;
    *folder = chosen;
    return true;
}

bool QtDialogs::openFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir()) return false;
    // The path is made absolute before it becomes a file URL, and the result is whatever openUrl
    // reports.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}
