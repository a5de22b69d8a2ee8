#include "tools/check_deck/deck_check.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "deckformat/card_files.h"
#include "deckformat/path_lookup.h"
#include "deckformat/text_file.h"
#include "media/avi_reader.h"
#include "ui/picture_loader.h"

namespace ovlanta {
namespace {

// The window plays the first four frames; decoding them proves the clip plays.
constexpr unsigned kClipFramesToDecode = 4;

class Checker {
  public:
    DeckReport Run() {
        CheckPictureAndTwin(kSmallBackFile, kSmallPictureSize);
        CheckPictureAndTwin(kLargeBackFile, kLargePictureSize);
        for (int card = 1; card <= kCardCount; ++card) {
            CheckPictureAndTwin(SmallFaceName(card), kSmallPictureSize);
            CheckPictureAndTwin(LargeFaceName(card), kLargePictureSize);
        }
        for (int card = 1; card <= kCardCount; ++card) {
            for (int type = kFirstSpreadType; type <= kLastSpreadType; ++type) {
                CheckText(card, type);
            }
        }
        CheckClip();
        for (std::string_view help : {kHelpGuideFile, kHelpBookFile, kHelpSpreadsFile, kHelpFile}) {
            CheckHelp(help);
        }
        return std::move(report_);
    }

  private:
    void Fail(const std::string& file, std::string reason) {
        report_.problems.push_back({true, file, std::move(reason)});
    }
    void Warn(const std::string& file, std::string reason) {
        report_.problems.push_back({false, file, std::move(reason)});
    }

    void CheckPictureAndTwin(std::string_view name, PictureSize size) {
        CheckPicture(ResolvePath(name), size.width, size.height);
        // A deck needs no twins: without one the program draws the 1x file.
        // One that is there but unusable is reported all the same, because the
        // program then falls back without a word and the deck looks soft.
        const std::string twin = ResolvePath(TwinName(name));
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(twin, ec)))
            CheckPicture(twin, kTwinScale * size.width, kTwinScale * size.height);
    }

    void CheckPicture(const std::string& path, int width, int height) {
        ++report_.filesChecked;
        QString error;
        const QImage image = LoadPictureFile(QString::fromStdString(path), error);
        if (image.isNull()) {
            Fail(path, error.isEmpty() ? std::string("cannot be loaded") : error.toStdString());
            return;
        }
        if (image.width() != width || image.height() != height) {
            Fail(path, "is " + std::to_string(image.width()) + "x" +
                           std::to_string(image.height()) + ", should be " + std::to_string(width) +
                           "x" + std::to_string(height));
        }
    }

    void CheckText(int card, int type) {
        ++report_.filesChecked;
        const std::string path = ResolvePath(TextFileName(kTextPrefix, card, type));
        // What the draw reads: of a type 9 text its first line alone.
        const auto lines = ReadDeckText(card, type);
        if (!lines) {
            Fail(path, "cannot be opened or read");
            return;
        }
        const bool empty = std::all_of(lines->begin(), lines->end(),
                                       [](const std::string& line) { return line.empty(); });
        if (empty) {
            Warn(path, "holds no text");
        } else if (std::any_of(lines->begin(), lines->end(), [](const std::string& line) {
                       // U+FFFD: a byte that Windows-1251 leaves undefined.
                       return line.find("\xEF\xBF\xBD") != std::string::npos;
                   })) {
            Warn(path, "holds bytes that are not Windows-1251 text");
        }
    }

    void CheckClip() {
        ++report_.filesChecked;
        const std::string path = ResolvePath(kClipFile);
        AviClip clip;
        std::string error;
        if (!ReadAviFile(path, kClipFramesToDecode, clip, error)) {
            Fail(path, error.empty() ? std::string("cannot be played") : error);
        } else if (clip.frames.empty()) {
            Fail(path, "holds no frames");
        }
    }

    void CheckHelp(std::string_view name) {
        ++report_.filesChecked;
        const std::string path = ResolvePath(name);
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (!std::filesystem::exists(status)) {
            Fail(path, "missing");
            return;
        }
        if (!std::filesystem::is_regular_file(status)) {
            Fail(path, "is not a regular file");
            return;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Fail(path, "cannot be read");
            return;
        }
        std::array<char, 4> magic{};
        if (!in.read(magic.data(), magic.size())) {
            Fail(path, "is too short for a CHM document");
            return;
        }
        // Every compiled HTML help file starts with this signature.
        if (std::string_view(magic.data(), magic.size()) != "ITSF") {
            Fail(path, "is not a CHM document (no ITSF signature)");
        }
    }

    DeckReport report_;
};

}  // namespace

int DeckReport::FatalCount() const {
    return static_cast<int>(std::count_if(problems.begin(), problems.end(),
                                          [](const DeckProblem& p) { return p.fatal; }));
}

int DeckReport::WarningCount() const {
    return static_cast<int>(problems.size()) - FatalCount();
}

DeckReport CheckDeck() {
    return Checker().Run();
}

}  // namespace ovlanta
