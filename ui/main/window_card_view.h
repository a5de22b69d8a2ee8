#pragma once
// The spread's display operations carried out on the main window's controls.
#include <QPixmap>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "deckformat/card_files.h"
#include "engine/card_view.h"

class QAction;
class QImage;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace ovlanta {

class DesktopServices;

struct CardViewWidgets {
    QWidget* window = nullptr;
    DesktopServices* desktop = nullptr;                 // shows the messages
    std::array<QLabel*, kCardCount + 1> places{};       // Image1..Image22, element 0 unused
    QLabel* large = nullptr;                            // Image23
    QPlainTextEdit* memo = nullptr;                     // MText
    QPushButton* start = nullptr;                       // BtnStart
    QPushButton* stop = nullptr;                        // BtnStop
    std::array<QAction*, kLastSpreadType + 1> types{};  // N5..N9 at index 5..9
    // Told of every change to the reading, as the memo shows it: another
    // window can follow the reading without asking the spread for it.
    std::function<void(const QString& front)> prepended;
    std::function<void()> cleared;
};

// A card laid face up by a draw whose entry reached the reading.
struct ShownDraw {
    int place = 0;
    int card = 0;
};

class WindowCardView : public CardView {
  public:
    explicit WindowCardView(const CardViewWidgets& widgets);
    ~WindowCardView() override;
    WindowCardView(const WindowCardView&) = delete;
    WindowCardView& operator=(const WindowCardView&) = delete;

    void ShowPlacePicture(int place, int card, const std::string& file) override;
    void ShowLargePicture(int card, const std::string& file) override;
    void ClearReading() override;
    void PrependReading(const std::string& front) override;
    void EnableStart(bool enabled) override;
    void EnableStop(bool enabled) override;
    void CheckSpreadType(int code, bool checked) override;
    // A box above the main window but not modal, left up on its own: the
    // command has ended before any click, on the box or on the window, is
    // handled. Its second line is the file's full path.
    void Message(const std::string& text, const std::string& caption,
                 const std::string& file) override;

    // The card a place (1..22) or the large picture (23) shows; 0 for a back.
    int CardOn(int place) const { return cards_.at(static_cast<std::size_t>(place)); }
    // The draw shown since the last call, if any.
    std::optional<ShownDraw> TakeShownDraw();
    // Shows every place and the large picture again for a window now drawn at
    // device pixel ratio `ratio` (moved to a screen of another scale): the
    // twins at ratio 2, the 1x pictures at ratio 1. A file that no longer
    // loads leaves its place as it was, or shows the built-in back for a back;
    // nothing is reported, as no command asked for it.
    void ShowAtRatio(qreal ratio);

  private:
    void EnableButton(QPushButton* button, bool enabled);
    void SetCard(QLabel* label, int place, int card, const std::string& file);
    CardViewWidgets w_;
    std::array<int, kCardCount + 2> cards_{};
    std::array<std::string, kCardCount + 2> files_{};  // deck name of what each shows
    ShownDraw lastFace_;
    std::optional<ShownDraw> shownDraw_;
};

// Shows an image in a picture control at its own size, keeping the top-left corner.
void ShowPicture(QLabel* label, const QImage& image);
void ShowPicture(QLabel* label, const QPixmap& pixmap);

// Accessible names by the card's name: "Место 20: Звезда", "Место 5: рубашка"
// (card 0), and for the large picture.
QString PlaceAccessibleName(int place, int card);
QString LargeAccessibleName(int card);
// The card's name, "Звезда", or "рубашка" for card 0.
QString CardTitle(int card);

// "Звезда, место 20"
QString DrawAnnouncement(int place, int card);
// What a full spread means and how to begin a new one.
extern const QString kSpreadDoneText;

}  // namespace ovlanta
