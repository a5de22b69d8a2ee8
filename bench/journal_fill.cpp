/*
 * Builds synthetic journal entries and fills a store with them through the import path. MakeEntry
 * draws a shuffled 22-card deal and one filler text per card from the generator it is given.
 * FillJournal gives each entry a uid, writes batches of 1,000 with WriteBackup to batch.json
 * beside the journal, and imports each batch. Every entry draws from the one std::mt19937, so the
 * same seed and the same order of calls give the same texts and deals.
 */
#include "bench/journal_fill.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace ovlanta::journal::bench {
namespace {

const char* const kWords[] = {
    "перемены", "дорога", "встреча", "любовь",    "работа",   "деньги",  "решение", "судьба",
    "надежда",  "страх",  "выбор",   "путь",      "сила",     "время",   "дом",     "друг",
    "сомнение", "успех",  "потеря",  "радость",   "терпение", "знание",  "тайна",   "свет",
    "ожидание", "начало", "конец",   "опасность", "удача",    "мудрость"};

// Appends random words until the text holds at least 500 bytes, so it runs a little past 500.
// About one word in eight ends a sentence with a full stop.
std::string CardText(std::mt19937& random) {
    std::string text;
    while (text.size() < 500) {
        text += kWords[random() % std::size(kWords)];
        text += random() % 8 == 0 ? ". " : " ";
    }
    return text;
}

}  // namespace

Entry MakeEntry(std::mt19937& random, int n) {
    Entry e;
    // Entries are an hour apart from 1,600,000,000: entry 24 is created at 1,600,086,400.
    e.createdUnix = 1'600'000'000 + n * 3600;
    e.utcOffsetMinutes = 180;
    e.zone = "Europe/Moscow";
    // Spread types cycle through 5 to 9, so entry 7 gets type 7 and entry 12 gets type 7 again.
    e.spreadType = 5 + n % 5;
    e.spreadCaption = "Общий расклад";
    e.question = "Вопрос номер " + std::to_string(n);
    if (n % 3 == 0) e.notes = "Заметка: " + CardText(random);
    std::vector<int> deck(22);
    for (int i = 0; i < 22; ++i) deck[static_cast<std::size_t>(i)] = i + 1;
    std::shuffle(deck.begin(), deck.end(), random);
    for (int i = 0; i < 22; ++i) {
        e.cards.push_back({i + 1, deck[static_cast<std::size_t>(i)]});
        // Each card's block goes in front of the reading built so far, so the last card dealt ends
        // up first.
        e.reading = "Общий расклад\r\nКарта " + std::to_string(i + 1) + "\r\n" + CardText(random) +
                    "\r\n" + std::string(48, '=') + "\r\n" + e.reading;
    }
    return e;
}

bool FillJournal(const std::string& path, int entries) {
    Result<Store> store = Store::Open(path, true);
    if (!store) return false;
    const std::string backup = std::filesystem::path(path).parent_path() / "batch.json";
    std::mt19937 random(15);
    std::vector<Entry> batch;
    for (int n = 0; n < entries; ++n) {
        Entry e = MakeEntry(random, n);
        // Ten digits from 1,000,000,000 + n, then 22 letters: 32 characters, different for each n.
        e.uid = std::to_string(1'000'000'000 + n) + std::string(22, 'a');
        batch.push_back(std::move(e));
        // Writes out at each 1,000th entry and at the last one, so 2,500 entries make three
        // imports of 1,000, 1,000 and 500. Each write replaces the same batch file.
        if (batch.size() == 1000 || n + 1 == entries) {
            FILE* out = std::fopen(backup.c_str(), "wb");
            if (out == nullptr) return false;
            const std::string text = WriteBackup(batch);
            const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
            if (std::fclose(out) != 0 || !written || !store->ImportBackup(backup)) return false;
            batch.clear();
        }
    }
    std::filesystem::remove(backup);
    // Success is judged by the store's total count, not by the number each import added.
    auto count = store->Count({});
    return count && *count == entries;
}

}  // namespace ovlanta::journal::bench
