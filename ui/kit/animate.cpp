#include "ui/kit/animate.h"

#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <string>
#include <utility>

#include "deckformat/deck_limits.h"
#include "deckformat/decode_limits.h"
#include "media/avi_reader.h"

namespace ovlanta {
namespace {

constexpr unsigned kPlayedFrames = 4;  // frames 1 to 4 of the clip

}  // namespace

Animate::Animate(QWidget* parent) : QWidget(parent) {
    // Nothing is filled behind the frame, so the key-coloured pixels show the parent.
    setAutoFillBackground(false);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Animate::NextFrame);
}

bool Animate::Open(const QString& path, QString& error) {
    Stop();
    frames_.clear();
    current_ = 0;
    update();
    AviClip clip;
    std::string problem;
    if (!ReadAviFile(QFile::encodeName(path).toStdString(), kPlayedFrames, clip, problem,
                     kDeckClipLimits)) {
        error = QString::fromStdString(problem);
        return false;
    }
    const int width = static_cast<int>(clip.width);
    const int height = static_cast<int>(clip.height);
    const std::uint32_t key = clip.frames.front().argb.front();
    for (const AviFrame& frame : clip.frames) {
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            const std::uint32_t* src = frame.argb.data() + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x) row[x] = src[x] == key ? 0u : src[x];
        }
        frames_.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // The control takes the frame size and keeps its top-left corner, as the
    // picture controls do; the frame then fills it, centred by construction.
    resize(width, height);
    // The reader already raises a clip's interval to the floor; a clip made
    // in memory is held to it as well.
    timer_.setInterval(
        static_cast<int>(std::max(kMinClipFrameMicroseconds, clip.microSecPerFrame + 500) / 1000));
    error.clear();
    Play();
    return true;
}

void Animate::Play() {
    if (frames_.size() > 1) timer_.start();
}

void Animate::Stop() {
    timer_.stop();
}

void Animate::NextFrame() {
    if (frames_.empty()) return;
    current_ = (current_ + 1) % static_cast<int>(frames_.size());
    update();
}

void Animate::paintEvent(QPaintEvent*) {
    if (frames_.empty()) return;
    QPainter painter(this);
    const QImage& frame = frames_[static_cast<std::size_t>(current_)];
    // At a ratio above 1 the frame is filtered as it is drawn: smooth, and
    // no scaled copies of the frames kept for a control of a few pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = frame.deviceIndependentSize();
    painter.drawImage(
        QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), frame);
}

}  // namespace ovlanta
