/*
 * Puts a message box on screen in one of three ways: it hands the request to an installed hook
 * instead, runs a modal box until it is dismissed, or shows a non-modal box that is left to delete
 * itself when closed.
 */
#include "ui/message_box.h"

#include <utility>

namespace ovlanta {
namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

// Returns the hook it replaces, so a caller that installs its own hook can put the earlier one
// back afterwards.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

QPointer<QMessageBox> ShowMessageBox(const MessageBoxRequest& request) {
    if (Hook()) {
        Hook()(request);
        return nullptr;
    }
    if (request.modal) {
        QMessageBox box(request.icon, request.title, request.text, QMessageBox::Ok, request.parent);
        box.setObjectName(request.objectName);
        box.exec();
        return nullptr;
    }
    auto* box =
        new QMessageBox(request.icon, request.title, request.text, QMessageBox::Ok, request.parent);
    box->setObjectName(request.objectName);
    // The box deletes itself when closed, and the returned QPointer then reads null, so a caller
    // must check it before each use.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

}  // namespace ovlanta
