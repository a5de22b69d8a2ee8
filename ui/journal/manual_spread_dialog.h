#pragma once
// «Записать свой расклад…»: a spread laid with physical cards, told to the
// program card by card: the spread type, then the faces in the order laid.
#include <QDialog>
#include <array>
#include <vector>

#include "deckformat/card_files.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace ovlanta {

class ManualSpreadDialog : public QDialog {
    Q_OBJECT

  public:
    // captions[code] for the spread types 5..9, as the menu shows them.
    ManualSpreadDialog(const std::array<QString, kLastSpreadType + 1>& captions, int currentType,
                       QWidget* parent);

    int SpreadType() const;
    const std::vector<int>& Cards() const { return cards_; }

  private:
    void Pick(int card);
    void TakeBack();
    void Refresh();

    QComboBox* type_ = nullptr;
    std::array<QToolButton*, kCardCount + 1> faces_{};
    QLabel* order_ = nullptr;
    QPushButton* takeBack_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::vector<int> cards_;
};

}  // namespace ovlanta
