#pragma once
// What the program asks of the desktop: message boxes, web addresses and
// help documents. One object answers all three; start-up makes it and hands
// it to the windows, the way the engine is handed its CardView, so tests
// pass one that records the requests instead of a process-wide hook.
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "ui/kit/message_box.h"

namespace ovlanta {

class DesktopServices {
  public:
    virtual ~DesktopServices() = default;

    // Shows the box. For a box that is not modal it returns the box, which
    // closes and deletes itself when answered; otherwise null.
    virtual QPointer<QMessageBox> ShowMessage(const MessageBoxRequest& request) = 0;

    // Asks the desktop to open a web address; false when nothing took it.
    virtual bool OpenUrl(const QUrl& url) = 0;

    // Hands the help document at path (absolute) to the desktop's CHM
    // application. False when there is none or it could not be started: the
    // program then shows the document itself.
    virtual bool OpenHelpDocument(const QString& path) = 0;

    // Shows the help document at path (absolute) in the program's own
    // viewer, one per document: asked again, it raises the one showing it.
    // What goes wrong is said over owner; the viewers go when owner goes.
    virtual void ShowHelpViewer(const QString& path, QWidget* owner) = 0;
};

}  // namespace ovlanta
