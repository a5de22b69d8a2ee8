#pragma once
// The About window: who made the program and for whom, with a link to each.
// Created hidden at start-up and shown modally again and again.
#include <QDialog>

class QLabel;
class QTextEdit;
class QPushButton;

namespace ovlanta {

class TwAbout : public QDialog {
public:
    static constexpr int kClientWidth = 306;
    static constexpr int kClientHeight = 130;

    explicit TwAbout(QWidget* parent = nullptr);

    QTextEdit* MAbout = nullptr;
    QLabel* LbKVOR = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BtnOK = nullptr;

    void FormActivate();
    void LbKVORClick();
    void Label1Click();
    void BtnOKClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ovlanta
