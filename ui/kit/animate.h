#pragma once
// The candle animation control: plays frames 1 to 4 of a clip over and over
// at the clip's rate, centred, drawn transparently (pixels of the first
// frame's top-left colour show the parent), sized to the frame. On a screen
// scaled above 100 % each frame is drawn from a copy scaled smoothly to the
// screen's pixels, not blown up pixel by pixel.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace ovlanta {

class Animate : public QWidget {
  public:
    explicit Animate(QWidget* parent = nullptr);
    // Loads the clip at a file-system path, takes its frame size (keeping the
    // top-left corner) and starts playing; false (and nothing shown) when it
    // cannot be played.
    bool Open(const QString& path, QString& error);
    void Play();
    void Stop();
    int FrameCount() const { return static_cast<int>(frames_.size()); }
    int CurrentFrame() const { return current_; }
    int IntervalMs() const { return timer_.interval(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void NextFrame();
    std::vector<QImage> frames_;
    int current_ = 0;
    QTimer timer_;
};

}  // namespace ovlanta
