// The backup file: one JSON object holding every entry, written and read by
// this library alone. Reading is strict: a file that is not exactly what
// WriteBackup writes (apart from whitespace and member order) is refused
// whole, with the reason.
#include <set>
#include <string>

#include "journal/backup_format.h"
#include "journal/entry_rules.h"
#include "journal/journal.h"
#include "journal/json.h"

namespace ovlanta::journal {
namespace {

constexpr std::string_view kFormat = "ovlanta-journal";
constexpr std::int64_t kBackupVersion = 1;

using Kind = json::Value::Kind;

struct EntryReader {
    const json::Value& object;
    std::string error;

    bool has(std::string_view key, Kind kind, const json::Value*& out) {
        out = object.find(key);
        if (out == nullptr) {
            error = "missing field '" + std::string(key) + "'";
            return false;
        }
        if (out->kind != kind) {
            error = "field '" + std::string(key) + "' has the wrong type";
            return false;
        }
        return true;
    }
    template <typename Int>
    bool integer(std::string_view key, Int& out) {
        const json::Value* v = nullptr;
        if (!has(key, Kind::Number, v)) return false;
        if (!v->integral || v->integer < std::numeric_limits<Int>::min() ||
            v->integer > std::numeric_limits<Int>::max()) {
            error = "field '" + std::string(key) + "' is not an integer in range";
            return false;
        }
        out = static_cast<Int>(v->integer);
        return true;
    }
    bool text(std::string_view key, std::string& out) {
        const json::Value* v = nullptr;
        if (!has(key, Kind::String, v)) return false;
        out = v->string;
        return true;
    }
};

bool OnlyKeys(const json::Value& object, std::initializer_list<std::string_view> keys,
              std::string& error) {
    for (const std::string& name : object.keys) {
        bool known = false;
        for (const auto key : keys) known = known || key == name;
        if (!known) {
            error = "unknown field '" + name + "'";
            return false;
        }
    }
    return true;
}

std::string ReadEntry(const json::Value& value, Entry& entry) {
    if (value.kind != Kind::Object) return "not an object";
    std::string error;
    if (!OnlyKeys(value,
                  {"uid", "created", "utcOffsetMinutes", "zone", "spreadType", "spreadCaption",
                   "question", "notes", "cards", "reading", "manual", "updated"},
                  error))
        return error;
    EntryReader r{value, {}};
    const json::Value* cards = nullptr;
    const json::Value* manual = nullptr;
    if (!r.text("uid", entry.uid) || !r.integer("created", entry.createdUnix) ||
        !r.integer("utcOffsetMinutes", entry.utcOffsetMinutes) || !r.text("zone", entry.zone) ||
        !r.integer("spreadType", entry.spreadType) ||
        !r.text("spreadCaption", entry.spreadCaption) || !r.text("question", entry.question) ||
        !r.text("notes", entry.notes) || !r.text("reading", entry.reading) ||
        !r.integer("updated", entry.updatedUnix) || !r.has("manual", Kind::Bool, manual) ||
        !r.has("cards", Kind::Array, cards))
        return r.error;
    entry.manual = manual->boolean;
    if (cards->items.size() > static_cast<std::size_t>(kJournalCards)) return "more than 22 cards";
    for (const json::Value& item : cards->items) {
        if (item.kind != Kind::Object) return "a card is not an object";
        if (!OnlyKeys(item, {"place", "card"}, error)) return error;
        EntryReader c{item, {}};
        Card card;
        if (!c.integer("place", card.place) || !c.integer("card", card.card)) return c.error;
        entry.cards.push_back(card);
    }
    return CheckEntry(entry, true);
}

}  // namespace

void AppendBackupEntry(std::string& out, const Entry& e) {
    out += "{\"uid\":";
    json::AppendString(out, e.uid);
    out += ",\"created\":" + std::to_string(e.createdUnix);
    out += ",\"utcOffsetMinutes\":" + std::to_string(e.utcOffsetMinutes);
    out += ",\"zone\":";
    json::AppendString(out, e.zone);
    out += ",\"spreadType\":" + std::to_string(e.spreadType);
    out += ",\"spreadCaption\":";
    json::AppendString(out, e.spreadCaption);
    out += ",\"question\":";
    json::AppendString(out, e.question);
    out += ",\"notes\":";
    json::AppendString(out, e.notes);
    out += ",\"cards\":[";
    for (std::size_t i = 0; i < e.cards.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"place\":" + std::to_string(e.cards[i].place) +
               ",\"card\":" + std::to_string(e.cards[i].card) + "}";
    }
    out += "],\"reading\":";
    json::AppendString(out, e.reading);
    out += ",\"manual\":";
    out += e.manual ? "true" : "false";
    out += ",\"updated\":" + std::to_string(e.updatedUnix);
    out += '}';
}

std::string BackupHead() {
    return "{\"format\":\"" + std::string(kFormat) +
           "\",\"version\":" + std::to_string(kBackupVersion) + ",\"entries\":[\n";
}

std::string BackupTail() {
    return "\n]}\n";
}

std::string WriteBackup(const std::vector<Entry>& entries) {
    std::string out = BackupHead();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ",\n";
        AppendBackupEntry(out, entries[i]);
    }
    out += BackupTail();
    return out;
}

Result<std::vector<Entry>> ParseBackup(const std::string& text) {
    const auto refuse = [](std::string why) {
        return Failure{Fault::BadBackup, {}, std::move(why)};
    };
    if (text.size() > kMaxBackupBytes) return refuse("larger than the size limit");
    json::ParseResult parsed = json::Parse(text);
    if (!parsed.ok) return refuse("not valid JSON: " + parsed.error);
    const json::Value& root = parsed.value;
    if (root.kind != Kind::Object) return refuse("not a journal backup");
    const json::Value* format = root.find("format");
    if (format == nullptr || format->kind != Kind::String || format->string != kFormat)
        return refuse("not a journal backup");
    const json::Value* version = root.find("version");
    if (version == nullptr || version->kind != Kind::Number || !version->integral ||
        version->integer < 1)
        return refuse("no valid version");
    if (version->integer > kBackupVersion) return refuse("made by a newer version");
    std::string error;
    if (!OnlyKeys(root, {"format", "version", "entries"}, error)) return refuse(error);
    const json::Value* list = root.find("entries");
    if (list == nullptr || list->kind != Kind::Array) return refuse("no list of entries");

    std::vector<Entry> entries;
    entries.reserve(list->items.size());
    std::set<std::string> uids;
    for (std::size_t i = 0; i < list->items.size(); ++i) {
        Entry entry;
        const std::string why = ReadEntry(list->items[i], entry);
        const std::string where = "entry " + std::to_string(i + 1) + ": ";
        if (!why.empty()) return refuse(where + why);
        if (!uids.insert(entry.uid).second) return refuse(where + "uid appears twice");
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace ovlanta::journal
