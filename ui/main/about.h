#pragma once
// The About window: who made the program and for whom, with a link to each.
// Created hidden at start-up and shown modally again and again.
#include <QDialog>

class QLabel;
class QTextEdit;
class QPushButton;

namespace ovlanta {

class DesktopServices;

class TwAbout : public QDialog {
  public:
    static constexpr int kClientWidth = 306;
    static constexpr int kClientHeight = 130;

    // The links open through desktop.
    explicit TwAbout(DesktopServices& desktop, QWidget* parent = nullptr);

    QTextEdit* MAbout = nullptr;
    QLabel* LbKVOR = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BtnOK = nullptr;

    void FormActivate();
    void LbKVORClick();
    void Label1Click();
    void BtnOKClick();

    void setVisible(bool visible) override;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The fonts of the memo and the links and the sizes that follow from them.
    void FitToFonts();
    bool fitted_ = false;
    DesktopServices& desktop_;
};

}  // namespace ovlanta
