/*
 * Checks a deck the way the program reads it. Checker visits each deck picture and any twin
 * present, the text for every card and spread type, the candle clip and the help documents, using
 * the deck-format library's own lookup and loaders. Each failure goes into a DeckReport as either
 * fatal or a warning. Run performs the checks in a fixed order, so problems come out grouped by
 * kind, and it moves the report out at the end, so a Checker serves one run only. DeckReport
 * derives its warning count as the non-fatal remainder.
 */
#include "tools/check_deck/deck_check.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "deckformat/card_files.h"
#include "deckformat/deck_picture.h"
#include "deckformat/decode_limits.h"
#include "deckformat/help_document.h"
#include "deckformat/path_lookup.h"
#include "deckformat/text_file.h"
#include "media/avi_reader.h"
#include "media/text_codec.h"

namespace ovlanta {
namespace {

// The window plays the first four frames; decoding them proves the clip plays.
constexpr unsigned kClipFramesToDecode = 4;

class Checker {
  public:
    DeckReport Run() {
        for (const DeckPicture& picture : DeckPictures()) CheckPictureAndTwin(picture);
        for (int card = 1; card <= kCardCount; ++card) {
            for (int type = kFirstSpreadType; type <= kLastSpreadType; ++type)
                CheckText(card, type);
        }
        CheckClip();
        for (std::string_view help : kHelpDocuments) CheckHelp(help);
        // The report is moved out, so calling Run a second time would start from an emptied
        // report.
        return std::move(report_);
    }

  private:
    void Fail(const std::string& file, std::string reason) {
        report_.problems.push_back({true, file, std::move(reason)});
    }
    void Warn(const std::string& file, std::string reason) {
        report_.problems.push_back({false, file, std::move(reason)});
    }

    void CheckPictureAndTwin(const DeckPicture& picture) {
        CheckPicture(ResolvePath(picture.name), picture.size);
        // A deck needs no twins: without one the program draws the 1x file.
        // One that is there but unusable is reported all the same, because the
        // program then falls back without a word and the deck looks soft.
        const std::string twin = ResolvePath(TwinName(picture.name));
        std::error_code ec;
        // symlink_status counts a dangling link as present, so it then fails to load and is
        // reported. An error sets ec and makes exists false, so the twin is treated as absent.
        if (std::filesystem::exists(std::filesystem::symlink_status(twin, ec))) {
            // A twin must be kTwinScale times the base size in each dimension.
            CheckPicture(twin, {kTwinScale * picture.size.width, kTwinScale * picture.size.height});
        }
    }

    void CheckPicture(const std::string& path, PictureSize size) {
        // Every attempt is counted, whether or not the file turns out to have a problem.
        ++report_.filesChecked;
        DecodedPicture decoded;
        std::string detail;
        if (LoadPicture(path, decoded, detail) != PictureFault::None) {
            // A generic reason is used when the loader supplies no detail.
            Fail(path, detail.empty() ? std::string("cannot be loaded") : detail);
            return;
        }
        const PictureSize got{static_cast<int>(decoded.width), static_cast<int>(decoded.height)};
        // A file that loads but has the wrong size is still fatal.
        if (got != size) {
            Fail(path, "is " + std::to_string(got.width) + "x" + std::to_string(got.height) +
                           ", should be " + std::to_string(size.width) + "x" +
                           std::to_string(size.height));
        }
    }

    void CheckText(int card, int type) {
        ++report_.filesChecked;
        const std::string path = ResolvePath(TextFileName(kTextPrefix, card, type));
        // What the draw reads: of a type 9 text its first line alone.
        std::string reason;
        // Failure to read is fatal, and the reader's reason is added in parentheses when it gives
        // one.
        const auto lines = ReadDeckText(card, type, &reason);
        if (!lines) {
            Fail(path, "cannot be opened or read" + (reason.empty() ? "" : " (" + reason + ")"));
            return;
        }
        // This is also true when there are no lines at all, since all_of over an empty range is
        // true; that case is only a warning.
        const bool empty = std::all_of(lines->begin(), lines->end(),
                                       [](const std::string& line) { return line.empty(); });
        if (empty) {
            Warn(path, "holds no text");
        } else if (std::any_of(lines->begin(), lines->end(), [](const std::string& line) {
                       // U+FFFD: a byte that Windows-1251 leaves undefined.
                       return line.find(kReplacementChar) != std::string::npos;
                   })) {
            // Undecodable bytes are looked for only when some text is present, so a file raises at
            // most one warning.
            Warn(path, "holds bytes that are not Windows-1251 text");
        }
    }

    void CheckClip() {
        ++report_.filesChecked;
        const std::string path = ResolvePath(kClipFile);
        AviClip clip;
        std::string error;
        // Only the first kClipFramesToDecode frames are decoded, under the deck's clip limits.
        if (!ReadAviFile(path, kClipFramesToDecode, clip, error, kDeckClipLimits)) {
            Fail(path, error.empty() ? std::string("cannot be played") : error);
        } else if (clip.frames.empty()) {
            Fail(path, "holds no frames");
        }
    }

    void CheckHelp(std::string_view name) {
        ++report_.filesChecked;
        const std::string path = ResolvePath(name);
        std::string error;
        if (!OpenHelpDocument(path, error)) Fail(path, error);
    }

    DeckReport report_;
};

}  // namespace

int DeckReport::FatalCount() const {
    // Counts the problems marked fatal.
    return static_cast<int>(std::count_if(problems.begin(), problems.end(),
                                          [](const DeckProblem& p) { return p.fatal; }));
}

int DeckReport::WarningCount() const {
    // Every problem that is not fatal is a warning.
    return static_cast<int>(problems.size()) - FatalCount();
}

DeckReport CheckDeck() {
    // Paths are resolved against the current working directory, so the caller must change into the
    // deck folder first.
    return Checker().Run();
}

}  // namespace ovlanta
