#pragma once
// The program's message boxes as the real desktop shows them; the windows
// ask for one through DesktopServices::ShowMessage.
#include <QMessageBox>
#include <QPointer>
#include <QString>

class QWidget;

namespace ovlanta {

// A box with an OK button.
struct MessageBoxRequest {
    QString title;
    QString text;
    // A second, smaller line under the text (such as the file concerned); none when empty.
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Owner window: the box stays above it and opens centred on it. Only the
    // start-up report, with no window yet, has none.
    QWidget* parent = nullptr;
    // Modal: the call returns once the box is answered, and no other window
    // takes input meanwhile. Not modal: the call returns at once and the box
    // stays up on its own until answered.
    bool modal = true;
    QString objectName;
};

// The width a box needs for its caption to show in full.
int MessageBoxTitleWidth(const QMessageBox& box);

// Shows the box. For a box that is not modal it returns the box, which closes
// and deletes itself when answered; otherwise null.
QPointer<QMessageBox> ShowMessageBox(const MessageBoxRequest& request);

// A modal question with the buttons «Да» (object name "yes") and «Нет»
// ("no"); true when answered «Да». The hook does not take it: a question is
// answered on the real box, so that tests click what the user clicks.
bool AskYesNo(const MessageBoxRequest& request);

// A modal question about something unsaved: «Сохранить» (object name
// "save"), «Не сохранять» ("discard") and «Отмена» ("cancel"), which Escape
// and closing the box also answer. Like AskYesNo, answered on the real box.
enum class SaveAnswer { Save, Discard, Cancel };
SaveAnswer AskSaveDiscardCancel(const MessageBoxRequest& request);

}  // namespace ovlanta
