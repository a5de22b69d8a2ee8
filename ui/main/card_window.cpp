/*
 * A card's window and the list that opens it. CardWindow shows the large picture, the title and
 * the meanings text built by CardMeaningsText, and, when it has a ReadingKeeper, the reader's note
 * on the card. Each edit to the note marks it dirty and restarts a 400 ms single-shot timer.
 * FlushNote writes the note through KeepCardNote with the last known revision, and it also runs
 * before ShowCard changes card_ and when the window hides, so a pending edit goes to the card it
 * was typed on. CardList holds the cards 1..kCardCount, each item carrying its number, and emits
 * CardChosen with it.
 */
#include "ui/main/card_window.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "deckformat/card_files.h"
#include "deckformat/path_lookup.h"
#include "engine/card_meanings.h"
#include "engine/reading.h"
#include "ui/kit/app_identity.h"
#include "ui/kit/picture_failure.h"
#include "ui/kit/picture_loader.h"
#include "ui/kit/text_zoom.h"
#include "ui/kit/window_fonts.h"
#include "ui/kit/window_keys.h"
#include "ui/kit/window_place.h"
#include "ui/main/window_card_view.h"
#include "ui/reading/reading_table.h"

namespace ovlanta {
namespace {

// A string_view need not end in a null, so its length is passed explicitly.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Sections are separated by a blank line; e.g. two meanings give
// "Title1\nlines…\n\nTitle2\nlines…".
QString CardMeaningsText(int card) {
    QString text;
    for (const CardMeaning& meaning : CardMeanings(card, kTextPrefix)) {
        if (!text.isEmpty()) text += QStringLiteral("\n\n");
        text += FromUtf8(meaning.title);
        text += QLatin1Char('\n');
        // No lines means the meaning's file could not be read; the failure text names the
        // resolved, absolute path instead.
        if (!meaning.lines) {
            // As a draw would report it, with the file that could not be read.
            const QString path = QFileInfo(FromUtf8(ResolvePath(meaning.file))).absoluteFilePath();
            text += FromUtf8(kOpenFailedText) + QStringLiteral(": ") + path;
            continue;
        }
        QStringList lines;
        for (const std::string& line : *meaning.lines) lines.push_back(FromUtf8(line));
        text += lines.join(QLatin1Char('\n'));
    }
    return text;
}

// With a null keeper, notes_ and notesProblem_ stay null and the timer is never connected;
// ShowNote and FlushNote return before touching them.
CardWindow::CardWindow(QWidget* owner, ReadingKeeper* keeper) : QDialog(owner), keeper_(keeper) {
    setObjectName(QStringLiteral("CardWindow"));
    setWindowIcon(ProgramIcon());
    setModal(false);
    setSizeGripEnabled(true);

    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("CardPicture"));
    // A fixed size, so the layout does not shift between cards or when only failure text is shown.
    picture_->setFixedSize(kLargePictureSize.width, kLargePictureSize.height);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setWordWrap(true);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("CardTitle"));
    title_->setFont(WindowFont(16));
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    texts_ = new QPlainTextEdit(this);
    texts_->setObjectName(QStringLiteral("CardTexts"));
    texts_->setReadOnly(true);
    texts_->setUndoRedoEnabled(false);
    texts_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    texts_->setTabChangesFocus(true);
    texts_->setFont(WindowFont(12));
    texts_->setAccessibleName(QStringLiteral("Значения карты"));
    zoom_ = new TextZoom(texts_, this);

    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* side = new QVBoxLayout;
    side->addWidget(picture_);
    side->addStretch();
    auto* main = new QVBoxLayout;
    main->addWidget(title_);
    main->addWidget(texts_, 3);
    if (keeper_) {
        // The reader's own words, beside the deck's, kept after a pause in typing.
        auto* label = new QLabel(QStringLiteral("&Мои заметки о карте:"), this);
        notes_ = new QPlainTextEdit(this);
        notes_->setObjectName(QStringLiteral("CardOwnNotes"));
        notes_->setAccessibleName(QStringLiteral("Мои заметки о карте"));
        notes_->setTabChangesFocus(true);
        label->setBuddy(notes_);
        notesProblem_ = new QLabel(this);
        notesProblem_->setObjectName(QStringLiteral("CardOwnNotesProblem"));
        notesProblem_->setWordWrap(true);
        notesProblem_->setFocusPolicy(Qt::TabFocus);
        notesProblem_->hide();
        main->addWidget(label);
        main->addWidget(notes_, 1);
        main->addWidget(notesProblem_);
        // Restarted on every change, so the write happens only after 400 ms without typing.
        pause_.setSingleShot(true);
        pause_.setInterval(400);
        connect(&pause_, &QTimer::timeout, this, &CardWindow::FlushNote);
        connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
            // Text set while notes_ has its signals blocked does not count as the reader's edit.
            if (notes_->signalsBlocked()) return;
            noteDirty_ = true;
            pause_.start();
        });
    }
    auto* row = new QHBoxLayout;
    row->addLayout(side);
    row->addLayout(main, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(row, 1);
    all->addWidget(close);
    new WindowKeys(this, OnEscape::Close);
    resize(720, 560);
    KeepWindowPlace(this, QStringLiteral("card"));
}

void CardWindow::ShowCard(int card) {
    // Done before card_ changes; otherwise ShowNote would replace the pending text, or it would be
    // stored under the new card.
    FlushNote();
    card_ = card;
    const QString name = CardTitle(card);
    setWindowTitle(QStringLiteral("Значение карты: ") + name);
    title_->setText(name);

    const std::string file = LargeFaceName(card);
    const QString path = FromUtf8(ResolvePath(file));
    QString error;
    PictureFault fault{};
    const PictureCommand command;
    const QImage image = LoadShownPicture(file, devicePixelRatioF(), error, &fault);
    // The pixmap is cleared on failure so the previous card's picture does not stay beside the
    // failure text.
    if (image.isNull()) {
        picture_->setPixmap({});
        picture_->setText(PictureFailureText(path, fault));
    } else {
        picture_->setText({});
        picture_->setPixmap(QPixmap::fromImage(image));
    }
    picture_->setAccessibleName(QStringLiteral("Карта: ") + name);

    texts_->setPlainText(CardMeaningsText(card));
    texts_->moveCursor(QTextCursor::Start);
    // The problem line left from the previous card is hidden; ShowNote shows it again only if this
    // card's note has one.
    if (notesProblem_) notesProblem_->hide();
    ShowNote();
    show();
    raise();
    activateWindow();
    texts_->setFocus();
}

void CardWindow::ShowNote() {
    // card_ is 0 until the first ShowCard, so no note is loaded before a card is shown.
    if (!keeper_ || card_ == 0) return;
    const OwnCardNote note = keeper_->CardNote(card_);
    // Kept to be passed to KeepCardNote with the next write, which returns the revision to use
    // after it.
    noteRevision_ = note.revision;
    const QSignalBlocker quiet(notes_);
    notes_->setPlainText(note.text);
    // A note the keeper marks as not writable is shown read-only.
    notes_->setReadOnly(!note.writable);
    if (!note.problem.isEmpty()) {
        notesProblem_->setText(note.problem);
        notesProblem_->setAccessibleName(note.problem);
        notesProblem_->show();
    }
}

void CardWindow::FlushNote() {
    // Stopped first, so a timeout still pending cannot run this again for the same edit.
    pause_.stop();
    if (!keeper_ || !noteDirty_ || card_ == 0) return;
    // Cleared before the write, so a refused write is not repeated on the next flush unless the
    // reader types again.
    noteDirty_ = false;
    const OwnCardNote kept = keeper_->KeepCardNote(card_, noteRevision_, notes_->toPlainText());
    noteRevision_ = kept.revision;
    // An empty problem means the write was kept; the box already shows that text, so nothing is
    // reloaded.
    if (kept.problem.isEmpty()) return;
    // Refused: the note as the journal holds it, and why.
    const QSignalBlocker quiet(notes_);
    notes_->setPlainText(kept.text);
    notesProblem_->setText(kept.problem);
    notesProblem_->setAccessibleName(kept.problem);
    notesProblem_->show();
}

void CardWindow::hideEvent(QHideEvent* event) {
    // Hiding writes a pending note at once instead of waiting for the pause to end.
    FlushNote();
    QDialog::hideEvent(event);
}

CardList::CardList(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("CardList"));
    setWindowTitle(QStringLiteral("Значения карт"));
    setWindowIcon(ProgramIcon());
    setModal(false);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("CardListItems"));
    list_->setAccessibleName(QStringLiteral("Карты старшего аркана"));
    list_->setFont(WindowFont(11));
    // Row i holds card i + 1 in UserRole, which choose reads back.
    for (int card = 1; card <= kCardCount; ++card) {
        auto* item = new QListWidgetItem(CardTitle(card), list_);
        item->setData(Qt::UserRole, card);
    }
    // A current row from the start, so the open button works before the reader picks anything.
    list_->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* open =
        buttons->addButton(QStringLiteral("&Открыть"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("CardListOpen"));
    buttons->addButton(QDialogButtonBox::Close);
    auto choose = [this] {
        // With no current item nothing is emitted.
        if (QListWidgetItem* item = list_->currentItem())
            emit CardChosen(item->data(Qt::UserRole).toInt());
    };
    // Enter in the list and a double click: activated.
    connect(list_, &QListWidget::itemActivated, this, choose);
    connect(open, &QPushButton::clicked, this, choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    new WindowKeys(this, OnEscape::Close);
    resize(300, 480);
    KeepWindowPlace(this, QStringLiteral("cardList"));
}

}  // namespace ovlanta
