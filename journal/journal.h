#pragma once
// The journal of readings: one SQLite file per user, kept by this library
// without any window toolkit. Every call returns what went wrong as a Failure
// named by its cause, never as an exception; the words a user reads are the
// window's business, so nothing here is in Russian.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ovlanta::journal {

inline constexpr int kJournalCards = 22;

// One card of a spread: the table place it lies on and which card it is,
// both 1..22.
struct Card {
    int place = 0;
    int card = 0;
    bool operator==(const Card&) const = default;
};

// Whether a reading came true, as its reader judged later.
enum class Outcome { Unknown = 0, Yes = 1, Partly = 2, No = 3 };

struct Entry {
    std::int64_t id = 0;  // 0 until the first Save
    // 32 lower-case hex digits (128 random bits), made at the first Save; the
    // identity of an entry across backups and machines.
    std::string uid;
    std::int64_t createdUnix = 0;  // seconds since the epoch, UTC
    int utcOffsetMinutes = 0;      // the local zone's offset at createdUnix
    std::string zone;              // the zone's name (e.g. "Europe/Moscow"), may be empty
    int spreadType = 0;            // the spread's code
    std::string spreadCaption;     // its caption as the menu showed it, UTF-8
    std::string question;          // one line, may be empty
    std::string notes;             // any length, may be empty
    std::vector<Card> cards;       // in the order drawn or laid
    std::string reading;           // the reading text exactly as shown, UTF-8
    bool manual = false;           // laid by hand with physical cards
    std::int64_t updatedUnix = 0;  // set by the store on every write
    // Grows by one on every write of the entry. A write names the revision
    // it was made from, so that a view showing older text cannot write it
    // over newer text (Fault::Stale). 0 until the first Save.
    std::int64_t revision = 0;
    // The practice kept around a reading. For whom it was laid: empty for
    // the reader themself, otherwise a name (one line).
    std::string querent;
    // Free words to find readings by, each one line without a comma, each once.
    std::vector<std::string> tags;
    Outcome outcome = Outcome::Unknown;
    std::string outcomeNote;  // what happened, any length
    // "YYYY-MM-DD": the local date this entry is the card of the day of; a
    // date has one such entry at most. Empty for any other reading.
    std::string day;
    std::string eveningNote;  // how the day went, for a card of the day
    bool operator==(const Entry&) const = default;
};

// The reader's own words on a card, beside the deck's meanings.
struct CardNote {
    int card = 0;  // 1..22
    std::string text;
    // Grows by one on every write, as an entry's; 0 while the card has none.
    std::int64_t revision = 0;
    bool operator==(const CardNote&) const = default;
};

// What a list shows of an entry.
struct Summary {
    std::int64_t id = 0;
    std::int64_t createdUnix = 0;
    int utcOffsetMinutes = 0;
    int spreadType = 0;
    std::string spreadCaption;
    std::string question;
    std::vector<int> cards;  // card numbers in the order drawn
    bool manual = false;
    std::string querent;  // empty: the reader themself
    std::vector<std::string> tags;
    Outcome outcome = Outcome::Unknown;
    bool dayCard = false;
};

// Photos of a spread laid on a real table, kept with its entry: at most
// kMaxPhotos an entry, each a JPEG or PNG file of at most kMaxPhotoBytes and
// kMaxPhotoSide pixels a side, kept as the file was, with a small picture for
// lists made by whoever adds it (this library decodes no pictures).
inline constexpr int kMaxPhotos = 10;
inline constexpr std::int64_t kMaxPhotoBytes = 20 << 20;
inline constexpr int kMaxPhotoSide = 12000;
inline constexpr std::size_t kMaxThumbnailBytes = 512 << 10;

struct Photo {
    std::int64_t id = 0;
    int position = 0;  // 0 first, in the order added
    int width = 0;
    int height = 0;
    std::int64_t bytes = 0;  // the file's size
    std::string thumbnail;   // a JPEG or PNG file
};

// A photo to add: the file's bytes and what its decoder found in them.
struct NewPhoto {
    std::string_view bytes;
    int width = 0;
    int height = 0;
    std::string_view thumbnail;
};

// Every field narrows the set; the defaults take everything.
struct Filter {
    std::string text;    // words as typed; each is found anywhere inside a word, all must be
    int spreadType = 0;  // 0: any
    int card = 0;        // 0: any; otherwise entries holding this card
    std::int64_t fromUnix = std::numeric_limits<std::int64_t>::min();  // inclusive
    std::int64_t toUnix = std::numeric_limits<std::int64_t>::max();    // inclusive
    // Nonzero: only entries without an outcome made before this time.
    std::int64_t openBeforeUnix = 0;
    // Set: only readings for this person ("" the reader themself).
    std::optional<std::string> querent{};
    std::string tag{};      // non-empty: only entries with this tag
    bool dayCards = false;  // only cards of the day
};

// Patterns over a stretch of the journal (Store::Statistics).
struct Stats {
    std::int64_t entries = 0;
    // How many of the entries hold each card: [0] is card 1.
    std::array<int, kJournalCards> cards{};
    // In how many different local weeks (Monday to Sunday) each card came;
    // in how many different local days when byDays, for a period shorter
    // than four weeks, where weeks would be too few to tell.
    std::array<int, kJournalCards> spans{};
    bool byDays = false;
    // The cards that keep coming back: spans of 3 or more, the most
    // frequent first (by entries, then by card number).
    std::vector<int> recurring;
};

enum class Fault {
    None,
    NoJournal,      // no journal file yet (opened without create)
    FolderMissing,  // the folder the file belongs in is not there and cannot be made
    ReadOnly,       // no permission to write, or a read-only file system
    NotAFile,       // the journal or a file SQLite keeps beside it is not a regular file
                    // (a FIFO, socket, device, or a link out of the folder); detail says which
    DiskFull,       // no space left (or the store's page cap reached)
    Damaged,        // not a journal, truncated, or its contents fail the checks
    IsFolder,       // a folder stands where the file should be
    Locked,         // another program held the file past the busy timeout
    TooNew,         // written by a newer version: readable, not writable
    BadBackup,      // a backup file that is refused; detail says why
    Cancelled,      // a backup's export or import stopped by its caller; nothing changed
    NoEntry,        // no entry with that id
    Io,             // any other failure of the file system or of SQLite
    Invalid,        // an entry the journal does not take (a card out of range, bad UTF-8...)
    Stale,          // a write named an older revision than the journal holds
    DayTaken,       // the date has its card of the day already
    NewerBackup,    // a backup written by a newer version, which this one cannot read
};

struct Failure {
    Fault kind = Fault::None;
    std::string file;    // the file concerned (the folder, when a folder could not be made)
    std::string detail;  // a short reason in English, for the log and the curious
};

// A value or the failure that prevented it.
template <typename T>
class Result {
  public:
    Result(T value) : v_(std::move(value)) {}
    Result(Failure failure) : v_(std::move(failure)) {}
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    const Failure& failure() const { return std::get<1>(v_); }

  private:
    std::variant<T, Failure> v_;
};

template <>
class Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}
    bool ok() const { return failure_.kind == Fault::None; }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const { return failure_; }

  private:
    Failure failure_;
};

using Status = Result<void>;

struct Options {
    // How long a write waits for another program's transaction to end.
    int busyTimeoutMs = 5000;
    // Caps the file at this many pages (0: no cap); a write past it fails as
    // a full disk would.
    std::int64_t maxPages = 0;
};

// Where the journal lives: $XDG_DATA_HOME/ovlanta/journal.sqlite, or
// ~/.local/share/ovlanta/journal.sqlite when XDG_DATA_HOME is unset or not an
// absolute path. Empty when neither that nor HOME is known.
std::string DefaultPath();

// The schema version this build writes.
int SchemaVersion();

// How far a backup's export or import has come, and a way to stop it. Both
// are used on the thread doing the work.
struct BackupControl {
    // Entries done and how many in all (total 0 while not yet known). Called
    // after every entry, so it should be cheap.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    // Once it reads true the work stops with Fault::Cancelled: an import
    // leaves the journal as it was, an export leaves no file behind.
    const std::atomic<bool>* cancel = nullptr;
};

// One open journal. A Store is used from one thread at a time; other
// programs (and other Stores) may have the same file open.
class Store {
  public:
    // Opens the journal at path. Without create a missing file is
    // Fault::NoJournal and nothing is written anywhere; with create the file
    // (and its missing folders) are made. An older journal is brought up to
    // date in one transaction; a newer one opens read-only. A damaged file is
    // reported and left byte for byte as it was.
    static Result<Store> Open(const std::string& path, bool create, const Options& options = {});

    Store(Store&&) noexcept;
    Store& operator=(Store&&) noexcept;
    ~Store();

    const std::string& Path() const;
    // True for a journal that can be read but not written: one of a newer
    // version (every write fails with Fault::TooNew) or one the user may not
    // write or on a read-only disk (Fault::ReadOnly). WhyReadOnly() says which.
    bool ReadOnly() const;
    Fault WhyReadOnly() const;

    // Inserts the entry (id 0, or an id no longer in the journal) or replaces
    // the one with its id, in one transaction, durable when it returns ok.
    // Replacing needs entry.revision to be the one the journal holds
    // (Fault::Stale otherwise). Fills in id, uid (when empty), createdUnix
    // (when 0), updatedUnix and revision; a save that fails leaves the entry
    // as it was, to be saved again. An entry awaiting deletion that is saved
    // is no longer deleted.
    Status Save(Entry& entry);
    // One field of an entry at the given revision; returns the new revision.
    Result<std::int64_t> SetQuestion(std::int64_t id, std::int64_t revision,
                                     const std::string& text);
    Result<std::int64_t> SetNotes(std::int64_t id, std::int64_t revision, const std::string& text);
    Result<std::int64_t> SetQuerent(std::int64_t id, std::int64_t revision,
                                    const std::string& name);
    Result<std::int64_t> SetTags(std::int64_t id, std::int64_t revision,
                                 const std::vector<std::string>& tags);
    Result<std::int64_t> SetOutcome(std::int64_t id, std::int64_t revision, Outcome outcome,
                                    const std::string& note);
    Result<std::int64_t> SetEveningNote(std::int64_t id, std::int64_t revision,
                                        const std::string& text);

    // The card of the day of date ("YYYY-MM-DD"); Fault::NoEntry when none.
    Result<Entry> DayCard(const std::string& date) const;
    // Saves a new card of the day (entry.day set, id 0). When the date has
    // one already (another window or program drew it first), nothing is
    // written, entry becomes that one and the result is Fault::DayTaken.
    Status SaveDayCard(Entry& entry);

    // The reader's words on card 1..22 (revision 0 and no text: none yet).
    Result<CardNote> LoadCardNote(int card) const;
    // Writes them, named at the revision they were made from (Fault::Stale
    // otherwise); returns the new revision. Empty text keeps an empty note.
    Result<std::int64_t> SetCardNote(int card, std::int64_t revision, const std::string& text);
    // The cards whose notes hold every typed word, as the entry search finds them.
    Result<std::vector<int>> FindCardNotes(const std::string& typed) const;

    // Names readings were laid for, the latest first; tags, the most used first.
    Result<std::vector<std::string>> Querents() const;
    Result<std::vector<std::string>> Tags() const;
    // Removes the entries in one transaction; ids not in the journal are ignored.
    Status Remove(const std::vector<std::int64_t>& ids);

    // Deleting with undo: the entries drop out of every list and count at
    // once but stay in the file until PurgeDeleted. Each call is one step
    // that UndoDelete takes back, newest first. The store alone keeps this
    // set, so every window sees the same; a write to such an entry takes it
    // out of the set, so nothing written after the delete is ever purged.
    void MarkDeleted(std::vector<std::int64_t> ids);
    bool UndoDelete();  // false when nothing is marked
    std::vector<std::int64_t> MarkedDeleted() const;
    Status PurgeDeleted();

    // Called after every change this Store makes (a write, a delete marked
    // or undone); the way every open view of the journal learns to refresh.
    // Listeners run on the thread that made the change.
    int Listen(std::function<void()> listener);
    void Unlisten(int token);

    // Newest first (by createdUnix, then id); limit <= 0 means all.
    Result<std::vector<Summary>> Query(const Filter& filter, int limit = 0, int offset = 0) const;
    Result<std::int64_t> Count(const Filter& filter) const;
    // A list's first screen, read together: the first firstRows rows as
    // Query gives them, how many rows match, and the row at which entry
    // find stands (-1 when not matched). Only the rows asked for are read,
    // so a search as you type answers at once however many entries match.
    struct Listing {
        std::vector<Summary> first;
        std::int64_t total = 0;
        std::int64_t rowOfFind = -1;
    };
    Result<Listing> List(const Filter& filter, int firstRows, std::int64_t find = 0) const;
    Result<Entry> Load(std::int64_t id) const;
    // How many of the filtered entries hold each card: [0] is card 1.
    Result<std::array<int, kJournalCards>> CardCounts(const Filter& filter) const;
    // Entries, card counts and the cards that keep coming back among the
    // filtered entries; the filter's dates are the period.
    Result<Stats> Statistics(const Filter& filter) const;
    // The filtered entries on each day of a month by the entry's own local
    // date (its createdUnix at its utcOffsetMinutes, as the list shows it):
    // [0] is the 1st. The filter's dates are replaced by the month's.
    Result<std::vector<int>> DayCounts(const Filter& filter, int year, int month) const;

    // The entry's photos in their order, with their small pictures and
    // without their files' bytes. None in a journal older than photos.
    Result<std::vector<Photo>> Photos(std::int64_t entryId) const;
    // The whole file of one photo (at most kMaxPhotoBytes).
    Result<std::string> PhotoBytes(std::int64_t photoId) const;
    // Adds a photo after the entry's others, durable when it returns ok; the
    // bytes are written in pieces, and control's cancel stops it with nothing
    // written. Fault::Invalid past a limit or for a file that is not JPEG or
    // PNG, Fault::NoEntry when the entry is gone. The entry's revision stays:
    // its texts are not touched.
    Result<Photo> AddPhoto(std::int64_t entryId, const NewPhoto& photo,
                           const BackupControl& control = {});
    // Ids not in the journal are ignored. An entry removed takes its photos
    // with it; one deleted with undo keeps them until purged.
    Status RemovePhoto(std::int64_t photoId);

    // Writes every entry to one JSON file, whole or not at all (a file
    // already at path is replaced only once the new one is complete).
    Status ExportBackup(const std::string& path, const BackupControl& control = {}) const;
    // Adds the backup's entries whose uid the journal does not hold yet, all
    // in one transaction; returns how many were added. A file that fails any
    // check adds nothing and is Fault::BadBackup. The file is read as a
    // stream: memory stays bounded whatever its size. Only a regular file is
    // read (a pipe is refused at once, never waited on).
    Result<std::int64_t> ImportBackup(const std::string& path, const BackupControl& control = {});

    struct Impl;

  private:
    explicit Store(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The backup format, apart from files: the checks ImportBackup makes on the
// text, without a journal. Used by the fuzz target and the tests.
Result<std::vector<Entry>> ParseBackup(const std::string& text,
                                       std::vector<CardNote>* notes = nullptr);
std::string WriteBackup(const std::vector<Entry>& entries, const std::vector<CardNote>& notes = {});

}  // namespace ovlanta::journal
