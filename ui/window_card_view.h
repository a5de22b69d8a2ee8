#pragma once
// The spread's display operations carried out on the main window's controls.
#include <QPixmap>
#include <QString>
#include <array>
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

struct CardViewWidgets {
    QWidget* window = nullptr;
    std::array<QLabel*, kCardCount + 1> places{};       // Image1..Image22, element 0 unused
    QLabel* large = nullptr;                            // Image23
    QPlainTextEdit* memo = nullptr;                     // MText
    QPushButton* start = nullptr;                       // BtnStart
    QPushButton* stop = nullptr;                        // BtnStop
    std::array<QAction*, kLastSpreadType + 1> types{};  // N5..N9 at index 5..9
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
    void SetReading(const std::string& text) override;
    void EnableStart(bool enabled) override;
    void EnableStop(bool enabled) override;
    void CheckSpreadType(int code, bool checked) override;
    // A box above the main window but not modal, left up on its own: the
    // command has ended before any click, on the box or on the window, is
    // handled. Its second line is the file's full path.
    void Message(const std::string& text, const std::string& caption,
                 const std::string& file) override;

  private:
    void EnableButton(QPushButton* button, bool enabled);
    QPixmap PixmapOf(const QImage& image);
    CardViewWidgets w_;
    // The last few conversions, by the decoded image's identity.
    std::array<std::pair<qint64, QPixmap>, 4> pixmaps_{};
    std::size_t nextPixmap_ = 0;
    // The reading the memo shows, as the spread gave it.
    std::string shownReading_;
};

// Shows an image in a picture control at its own size, keeping the top-left corner.
void ShowPicture(QLabel* label, const QImage& image);
void ShowPicture(QLabel* label, const QPixmap& pixmap);

// Accessible names: "Место 5: карта 12", "Место 5: рубашка" (card 0), and for
// the large picture.
QString PlaceAccessibleName(int place, int card);
QString LargeAccessibleName(int card);

}  // namespace ovlanta
