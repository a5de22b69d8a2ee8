#pragma once
// The keys every window of the program answers alike, in one place: F1
// opens the help from anywhere in the window, its open menus too; Escape
// closes every window but the main one (a dialog closes on it by itself);
// and the Russian Alt letters work in a Latin layout as well
// (layout_letters.h).
#include <QObject>
#include <functional>

class QWidget;

namespace ovlanta {

enum class OnEscape { Stay, Close };

class WindowKeys : public QObject {
    Q_OBJECT

  public:
    // Owned by window; its menus, made by now, are watched too. help is what
    // F1 does there; without one, F1 does what it does in the window this
    // one belongs to.
    WindowKeys(QWidget* window, OnEscape escape, std::function<void()> help = {});

    // What F1 does in the window.
    void Help() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    OnEscape escape_;
    std::function<void()> help_;
};

}  // namespace ovlanta
