#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Bitmap.h"
#include "platform/engine/FileUtils.h"

using namespace qoru;

namespace {

namespace fs = std::filesystem;

// Rounding may move a channel by a step or two; a texel taken from the wrong place or a missed edge moves it
// by far more.
constexpr int tolerance = 3;

const fs::path shots = fs::path(QORU_SOURCE_DIR) / "tests" / "shots";

// The names of the scripts under tests/shots, each of which takes the shot of its own name.
std::vector<std::string> scriptNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(shots, error))
        if (entry.path().extension() == ".txt")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<Bitmap> readPicture(const fs::path& path) {
    std::optional<std::string> bytes = FileUtils::readFileAtPath(path.string());
    return bytes ? decodePng(*bytes) : std::nullopt;
}

class ReferenceShots : public testing::TestWithParam<std::string> {};

} // namespace

// The shot is made by this build's host program, as the references were made by an earlier one, and kept in
// the build folder for a person to look at.
TEST_P(ReferenceShots, MatchTheReferenceInEveryPixel) {
    const std::string& name = GetParam();
    fs::path made = fs::path(QORU_BINARY_DIR) / "shots";
    std::string command =
        "'" + (shots / "make.sh").string() + "' '" + QORU_BINARY_DIR + "/qoru' '" + made.string() + "' " + name;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::optional<Bitmap> reference = readPicture(shots / "reference" / (name + ".png"));
    std::optional<Bitmap> shot = readPicture(made / (name + ".png"));
    ASSERT_TRUE(reference) << "no reference for " << name << ": make it with tests/shots/make.sh";
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, reference->width);
    ASSERT_EQ(shot->height, reference->height);
    int outside = 0;
    int worst = 0;
    std::string first;
    for (int y = 0; y < shot->height; ++y)
        for (int x = 0; x < shot->width; ++x) {
            Color4B a = shot->pixelAt(x, y), b = reference->pixelAt(x, y);
            int difference =
                std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
            worst = std::max(worst, difference);
            if (difference > tolerance && outside++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
        }
    EXPECT_EQ(outside, 0) << name << ": " << outside << " pixels differ by more than " << tolerance << ", the first at "
                          << first << " (from the top-left), the most by " << worst;
}

INSTANTIATE_TEST_SUITE_P(Screens, ReferenceShots, testing::ValuesIn(scriptNames()),
                         [](const auto& info) { return info.param; });
