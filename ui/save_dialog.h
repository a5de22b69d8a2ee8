#pragma once
// «Сохранить в дневник…»: the question (one line) and the notes to keep with
// the reading.
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace ovlanta {

class SaveDialog : public QDialog {
    Q_OBJECT

  public:
    SaveDialog(const QString& question, const QString& notes, bool update, QWidget* parent);
    QString Question() const;
    QString Notes() const;

  private:
    QLineEdit* question_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
};

}  // namespace ovlanta
