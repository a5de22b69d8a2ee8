#pragma once
// One photo of the journal shown large, in a window of its own: read and
// decoded on a thread of its own, to fit the screen, while the window says
// it is loading. Escape closes it.
#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;

namespace ovlanta {

class PhotoViewer : public QDialog {
    Q_OBJECT

  public:
    // name: what the photo is called to the user («Фото 1 из 3, …»).
    PhotoViewer(const std::string& journalPath, std::int64_t photoId, const QString& name,
                QWidget* parent);

  signals:
    void Loaded();

  private:
    QLabel* picture_ = nullptr;
};

}  // namespace ovlanta
