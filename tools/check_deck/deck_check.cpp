#include "tools/check_deck/deck_check.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "engine/card_files.h"
#include "engine/path_lookup.h"
#include "engine/text_file.h"
#include "media/avi_reader.h"
#include "ui/picture_loader.h"

namespace ovlanta {
namespace {

constexpr int kSmallWidth = 75;
constexpr int kSmallHeight = 136;
constexpr int kLargeWidth = 150;
constexpr int kLargeHeight = 272;
// The window plays the first four frames; decoding them proves the clip plays.
constexpr unsigned kClipFramesToDecode = 4;

// "card\1.jpg" -> "card\1@2x.jpg": the picture's twin for a device pixel
// ratio of 2, at twice its width and height.
std::string TwinName(std::string_view name) {
    const auto dot = name.rfind('.');
    return std::string(name.substr(0, dot)) + "@2x" + std::string(name.substr(dot));
}

class Checker {
  public:
    DeckReport Run() {
        CheckPictureAndTwin(kSmallBackFile, kSmallWidth, kSmallHeight);
        CheckPictureAndTwin(kLargeBackFile, kLargeWidth, kLargeHeight);
        for (int card = 1; card <= kCardCount; ++card) {
            CheckPictureAndTwin(SmallFaceName(card), kSmallWidth, kSmallHeight);
            CheckPictureAndTwin(LargeFaceName(card), kLargeWidth, kLargeHeight);
        }
        for (int card = 1; card <= kCardCount; ++card) {
            for (int type = kFirstSpreadType; type <= kLastSpreadType; ++type) {
                CheckText(TextFileName(kTextPrefix, card, type));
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

    void CheckPictureAndTwin(std::string_view name, int width, int height) {
        CheckPicture(ResolvePath(name), width, height);
        // A deck needs no twins: without one the program draws the 1x file.
        // One that is there but unusable is reported all the same, because the
        // program then falls back without a word and the deck looks soft.
        const std::string twin = ResolvePath(TwinName(name));
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(twin, ec)))
            CheckPicture(twin, 2 * width, 2 * height);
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

    void CheckText(const std::string& name) {
        ++report_.filesChecked;
        const std::string path = ResolvePath(name);
        const auto lines = ReadTextLines(name);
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
