#include "ui/kit/message_box.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

#include "ui/kit/window_keys.h"

namespace ovlanta {
namespace {

// Room for the window manager's icon and buttons beside the caption.
constexpr int kCaptionButtons = 120;

// Builds the box: the informative line a point smaller, and the box at least
// as wide as its title needs.
void Prepare(QMessageBox& box, const MessageBoxRequest& request) {
    box.setObjectName(request.objectName);
    new WindowKeys(&box, OnEscape::Close);
    if (!request.informativeText.isEmpty()) {
        box.setInformativeText(request.informativeText);
        if (auto* line = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            QFont smaller = box.font();
            smaller.setPointSizeF(smaller.pointSizeF() - 1);
            line->setFont(smaller);
        }
    }
    // The box sizes itself to its text only: a short text would leave the
    // caption cut ("App… rror").
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(
            new QSpacerItem(MessageBoxTitleWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
}

}  // namespace

int MessageBoxTitleWidth(const QMessageBox& box) {
    // Window managers draw captions bold and usually larger than dialog text.
    QFont caption = box.font();
    caption.setBold(true);
    caption.setPointSizeF(caption.pointSizeF() * 1.25);
    return QFontMetrics(caption).horizontalAdvance(box.windowTitle()) + kCaptionButtons;
}

QPointer<QMessageBox> ShowMessageBox(const MessageBoxRequest& request) {
    if (request.modal) {
        QMessageBox box(request.icon, request.title, request.text, QMessageBox::Ok, request.parent);
        Prepare(box, request);
        box.exec();
        return nullptr;
    }
    auto* box =
        new QMessageBox(request.icon, request.title, request.text, QMessageBox::Ok, request.parent);
    Prepare(*box, request);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

bool AskYesNo(const MessageBoxRequest& request) {
    QMessageBox box(QMessageBox::Question, request.title, request.text, QMessageBox::NoButton,
                    request.parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Да"), QMessageBox::YesRole);
    yes->setObjectName(QStringLiteral("yes"));
    QPushButton* no = box.addButton(QStringLiteral("&Нет"), QMessageBox::NoRole);
    no->setObjectName(QStringLiteral("no"));
    // Enter or Escape alone keeps what is there.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    Prepare(box, request);
    box.exec();
    return box.clickedButton() == yes;
}

SaveAnswer AskSaveDiscardCancel(const MessageBoxRequest& request) {
    QMessageBox box(QMessageBox::Question, request.title, request.text, QMessageBox::NoButton,
                    request.parent);
    QPushButton* save = box.addButton(QStringLiteral("&Сохранить"), QMessageBox::AcceptRole);
    save->setObjectName(QStringLiteral("save"));
    QPushButton* discard =
        box.addButton(QStringLiteral("&Не сохранять"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discard"));
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    Prepare(box, request);
    box.exec();
    if (box.clickedButton() == save) return SaveAnswer::Save;
    if (box.clickedButton() == discard) return SaveAnswer::Discard;
    return SaveAnswer::Cancel;
}

}  // namespace ovlanta
