/*
 * Keeps each named top-level window's client rectangle and maximized flag in an INI file, through
 * a PlaceKeeper installed as the window's event filter. On a program-made show it places the
 * window from its last place in this run, else from the file, else centred over the parent, then
 * fits that to the screen's available area. Moves, resizes and state changes update current_; a
 * program-made hide, or the keeper's destruction, writes current_ only when it differs from what
 * was last placed or written. ParentPlace crosses to another process as eight comma-separated
 * integers.
 */
#include "ui/kit/window_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace ovlanta {
namespace {

// What is kept of a window: its client area while neither maximized nor
// minimized, and whether it was maximized.
struct Kept {
    QRect geometry;
    bool maximized = false;
    bool operator==(const Kept&) const = default;
};

// For name "about" and field "geometry" this gives "windows/about/geometry".
QString Key(const QString& name, const char* field) {
    return QStringLiteral("windows/") + name + QLatin1Char('/') + QLatin1String(field);
}

std::optional<Kept> Remembered(const QString& name) {
    const QString file = WindowPlacesFile();
    if (file.isEmpty()) return std::nullopt;
    const QSettings settings(file, QSettings::IniFormat);
    const QRect geometry = settings.value(Key(name, "geometry")).toRect();
    // A missing or unreadable entry converts to an invalid rectangle, so a first run falls back to
    // centring.
    if (!geometry.isValid()) return std::nullopt;
    return Kept{geometry, settings.value(Key(name, "maximized")).toBool()};
}

void Remember(const QString& name, const Kept& place) {
    const QString file = WindowPlacesFile();
    if (file.isEmpty()) return;
    // A config folder that cannot be written loses only the place.
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(Key(name, "geometry"), place.geometry);
    settings.setValue(Key(name, "maximized"), place.maximized);
}

QMargins DecorationOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    // Each side is the frame's edge minus the client's. For example, a frame from (100,70) around
    // a client from (104,100) gives left 4 and top 30.
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

class PlaceKeeper : public QObject {
  public:
    PlaceKeeper(QWidget* window, QString name, std::optional<ParentPlace> over)
        : QObject(window), window_(window), name_(std::move(name)), over_(std::move(over)) {
        window->installEventFilter(this);
    }
    // A window still up when the program ends keeps its place too; what it
    // was is known from its last move or resize.
    ~PlaceKeeper() override { Save(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
            case QEvent::Show:
                // A spontaneous show is the desktop restoring a minimized window.
                if (!event->spontaneous()) PutInPlace();
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowStateChange:
                // Changes made while the window is hidden are not recorded.
                if (window_->isVisible()) Track();
                break;
            case QEvent::Hide:
                // A spontaneous hide comes from the desktop, such as minimizing, and saves
                // nothing.
                if (!event->spontaneous()) {
                    Track();
                    Save();
                }
                break;
            default:
                break;
        }
        return false;
    }

  private:
    ParentPlace Parent() const {
        if (over_) return *over_;
        if (const QWidget* parent = window_->parentWidget()) return PlaceOf(*parent->window());
        // Nothing to come from: the middle of the main screen.
        const QScreen* primary = QGuiApplication::primaryScreen();
        return {primary ? primary->availableGeometry() : QRect(), {}};
    }

    void PutInPlace() {
        const ParentPlace parent = Parent();
        // The desktop decorates this window as it does the parent, until it
        // has decorated this one.
        QMargins decoration = DecorationOf(*window_);
        if (decoration.isNull()) decoration = parent.decoration;
        // placed_ is set after the first placing, so a later show in the same run reuses current_
        // rather than rereading the file.
        std::optional<Kept> want = placed_ ? std::optional(current_) : Remembered(name_);
        // A place on a screen no longer there (a monitor unplugged) is not used.
        const QScreen* screen = want ? QGuiApplication::screenAt(want->geometry.center()) : nullptr;
        // Without a screen under the kept place's centre, the window is centred over its parent
        // and is not maximized.
        if (!screen) want.reset();
        QRect client = want ? want->geometry : CentredOver(parent, window_->size());
        if (!screen) screen = QGuiApplication::screenAt(parent.frame.center());
        if (!screen) screen = window_->screen();
        if (screen) {
            // The size is first held within the window's minimum and maximum, and the minimum is
            // enforced again after fitting, so the minimum wins over the screen.
            const QSize size =
                client.size().boundedTo(window_->maximumSize()).expandedTo(window_->minimumSize());
            client =
                FitInto(QRect(client.topLeft(), size), decoration, screen->availableGeometry());
            client.setSize(client.size().expandedTo(window_->minimumSize()));
        }
        window_->setGeometry(client);
        const bool maximized = want && want->maximized;
        if (maximized) window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
        // Where the program put it: only the user's changes are written.
        placed_ = true;
        // stored_ starts equal to the placement, so Save writes nothing unless the user changed
        // something.
        current_ = stored_ = Kept{client, maximized};
    }

    void Track() {
        if (!placed_ || window_->isMinimized()) return;
        // normalGeometry keeps the un-maximized rectangle, so a maximized window still remembers
        // where it returns to; a minimized one is skipped.
        current_ = {window_->normalGeometry(), window_->isMaximized()};
    }

    void Save() {
        // A window never shown has placed_ false and writes nothing.
        if (!placed_ || current_ == stored_) return;
        Remember(name_, current_);
        stored_ = current_;
    }

    QWidget* window_;
    QString name_;
    std::optional<ParentPlace> over_;
    bool placed_ = false;
    Kept current_;
    Kept stored_;
};

}  // namespace

ParentPlace PlaceOf(const QWidget& window) {
    return {window.frameGeometry(), DecorationOf(window)};
}

QString PlaceArgument(const ParentPlace& place) {
    const QRect& f = place.frame;
    const QMargins& d = place.decoration;
    QStringList numbers;
    // For a frame (10,20,800,600) with margins 4,30,4,4, the result is "10,20,800,600,4,30,4,4".
    for (int n : {f.x(), f.y(), f.width(), f.height(), d.left(), d.top(), d.right(), d.bottom()})
        numbers << QString::number(n);
    return numbers.join(QLatin1Char(','));
}

std::optional<ParentPlace> PlaceFromArgument(const QString& argument) {
    const QStringList parts = argument.split(QLatin1Char(','));
    if (parts.size() != 8) return std::nullopt;
    std::array<int, 8> n{};
    for (std::size_t i = 0; i < n.size(); ++i) {
        bool ok = false;
        // Spaces around each number are allowed; any part that is not an integer rejects the whole
        // argument.
        n[i] = parts[static_cast<qsizetype>(i)].trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    // No screen is this large, nor any window's title bar.
    constexpr int kFar = 1 << 20;
    constexpr int kThickest = 1000;
    // kFar is 1048576; the position may be negative, as on a screen left of or above the primary
    // one, but the size must be positive.
    if (std::abs(n[0]) > kFar || std::abs(n[1]) > kFar) return std::nullopt;
    if (n[2] <= 0 || n[3] <= 0 || n[2] > kFar || n[3] > kFar) return std::nullopt;
    for (std::size_t i = 4; i < n.size(); ++i)
        if (n[i] < 0 || n[i] > kThickest) return std::nullopt;
    return ParentPlace{QRect(n[0], n[1], n[2], n[3]), QMargins(n[4], n[5], n[6], n[7])};
}

QString WindowPlacesFile() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An empty name tells Remembered and Remember to keep nothing.
    if (config.isEmpty()) return {};
    return config + QStringLiteral("/ovlanta/windows.conf");
}

QRect CentredOver(const ParentPlace& parent, QSize size) {
    QRect frame(QPoint(), size.grownBy(parent.decoration));
    frame.moveCenter(parent.frame.center());
    // The frame, which is the client grown by the decoration, is what gets centred, so the title
    // bar counts in the centring; the decoration is then taken off again.
    return frame.marginsRemoved(parent.decoration);
}

QRect FitInto(const QRect& client, const QMargins& decoration, const QRect& available) {
    QRect frame = client.marginsAdded(decoration);
    frame.setSize(frame.size().boundedTo(available.size()));
    // For example, with available (0,0,1920,1040), a client (1800,100,400,300) and decoration
    // 4,30,4,4, the frame is (1796,70,408,334); moving its right edge back to 1919 puts the client
    // at (1516,100,400,300).
    frame.moveRight(std::min(frame.right(), available.right()));
    frame.moveBottom(std::min(frame.bottom(), available.bottom()));
    // Last, so that the title bar stays on the screen.
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    return frame.marginsRemoved(decoration);
}

void KeepWindowPlace(QWidget* window, const QString& name, std::optional<ParentPlace> over) {
    // The keeper is a child of window and is destroyed with it; its destructor's Save reads only
    // the keeper's own fields.
    new PlaceKeeper(window, name, std::move(over));
}

}  // namespace ovlanta
