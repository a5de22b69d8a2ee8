#include "ui/kit/date_field.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <utility>

namespace ovlanta {
namespace {

class DateFieldKeys : public QObject {
  public:
    explicit DateFieldKeys(QDateTimeEdit* field) : QObject(field), field_(field) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != field_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QDateTimeEdit::Section digitBefore =
            std::exchange(digitIn_, QDateTimeEdit::NoSection);
        if (key->key() == Qt::Key_F4 ||
            (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier)) {
            OpenCalendar();
            return true;
        }
        const QString text = key->text();
        const QChar typed = text.size() == 1 ? text.front() : QChar();
        if (typed.isDigit()) {
            digitIn_ = field_->currentSection();
            return false;
        }
        // The digit before filled its part and the field moved on: this
        // separator asks for the move already made.
        const bool separator = typed.isPunct() || typed.isSpace();
        return separator && digitBefore != QDateTimeEdit::NoSection &&
               field_->currentSection() != digitBefore;
    }

  private:
    // The field opens its calendar only on a press of its arrow, so that
    // press is what the key makes.
    void OpenCalendar() {
        if (!field_->calendarPopup() || field_->isReadOnly()) return;
        QStyleOptionComboBox option;
        option.initFrom(field_);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QPoint arrow =
            field_->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, field_)
                .center();
        QMouseEvent press(QEvent::MouseButtonPress, arrow, field_->mapToGlobal(arrow),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field_, &press);
    }

    QDateTimeEdit* field_;
    // The part the last key typed a digit into, when the last key was a digit.
    QDateTimeEdit::Section digitIn_ = QDateTimeEdit::NoSection;
};

}  // namespace

void OpenDateFieldToKeys(QDateTimeEdit* field) {
    field->installEventFilter(new DateFieldKeys(field));
}

}  // namespace ovlanta
