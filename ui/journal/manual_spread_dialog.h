#pragma once
// «Записать свой расклад…»: a spread laid with physical cards, told to the
// program card by card: the spread type, then the faces in the order laid,
// with the day it was laid, the question and notes. «Записать» stores it
// through the function it is given and closes only once that succeeded; a
// failure is told inside the dialog with everything chosen still there.
#include <QDate>
#include <QDialog>
#include <array>
#include <functional>
#include <vector>

#include "deckformat/card_files.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace ovlanta {

class ManualSpreadDialog : public QDialog {
    Q_OBJECT

  public:
    // Stores the spread as chosen; the reason in words when it failed,
    // empty once stored.
    using RecordFunction = std::function<QString(const ManualSpreadDialog&)>;

    // captions[code] for the spread types 5..9, as the menu shows them.
    ManualSpreadDialog(const std::array<QString, kLastSpreadType + 1>& captions, int currentType,
                       RecordFunction record, QWidget* parent);

    int SpreadType() const;
    const std::vector<int>& Cards() const { return cards_; }
    QDate Day() const;
    QString Question() const;
    QString Notes() const;

    void accept() override;

  private:
    void Pick(int card);
    void TakeBack();
    void Refresh();

    RecordFunction record_;
    QComboBox* type_ = nullptr;
    QDateEdit* day_ = nullptr;
    QLineEdit* question_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QLabel* fault_ = nullptr;
    std::array<QToolButton*, kCardCount + 1> faces_{};
    QLabel* order_ = nullptr;
    QPushButton* takeBack_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::vector<int> cards_;
};

}  // namespace ovlanta
