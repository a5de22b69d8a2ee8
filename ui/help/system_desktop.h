#pragma once
// The desktop the program really runs on.
#include <memory>

#include "ui/kit/desktop_services.h"

namespace ovlanta {

class HelpProcesses;

// The real desktop: Qt's message boxes, QDesktopServices for addresses, the
// CHM application GIO names as the default for the type, and the program's
// own viewer as a process of its own (ovlanta-help).
class SystemDesktop final : public DesktopServices {
  public:
    SystemDesktop();
    ~SystemDesktop() override;
    QPointer<QMessageBox> ShowMessage(const MessageBoxRequest& request) override;
    bool OpenUrl(const QUrl& url) override;
    bool OpenHelpDocument(const QString& path) override;
    void ShowHelpViewer(const QString& path, QWidget* owner) override;

  private:
    std::unique_ptr<HelpProcesses> viewers_;  // made on first use
};

}  // namespace ovlanta
