/*
 * Checks an asset folder for files, frames, events and goods that are named but absent or unfit
 * for their use, and returns the findings as sorted text. run drives it in a fixed order: loading
 * fills the tables, the omitted ids and the frame names, then the check methods walk them and pass
 * references to the need methods, which report what fails. Event ids are only collected at first,
 * together with the events the story starts, and are settled in checkScripts. checkSheetConflicts
 * comes last of the checks because it empties the frame cache that needSheet asks.
 */
#include "SampleCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "LinkBoard.h"
#include "battle/guideAttackLayer.h"
#include "core/CCSVParse.h"
#include "core/VeyClass.h"
#include "minigames/LinkLayer.h"
#include "minigames/PracticeLayer.h"
#include "minigames/WhackAMole.h"
#include "platform/base/Format.h"
#include "platform/base/Ref.h"
#include "platform/engine/Bitmap.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TextureCache.h"
#include "screens/MainLayer.h"
#include "screens/SetName.h"
#include "screens/reloadingLayer.h"
#include "story/EventLayer.h"
#include "story/guideMovie.h"
#include "story/sectionGameMain.h"
#include "story/storyMovie.h"

using namespace qoru;
namespace fs = std::filesystem;

namespace {

const char* const goodsTable = "zh-tw/csv/reward.csv";
const char* const facePositionTable = "zh-cn/data/emotePosition.plist";

std::vector<std::string> split(const std::string& text, const char* separator) {
    return VeyClass::splitToVector(text, separator);
}

// A property list may hold a number as text or as an integer, so both are taken: the string "25"
// and the integer 25 give 25.
int intOf(const Value& value) {
    return value.getType() == Value::Type::STRING ? textToInt(value.asString()) : value.asInt();
}

// Digits only: an empty text, a sign or a space makes it false. Thus "120" can be a script's name
// or an event key, while "reward" and "-3" cannot.
bool isNumber(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string typeName(int type) {
    switch (type) {
    case 0: return "0 (an item, a gift or a currency)";
    case 1: return "1 (a usable item)";
    case 2: return "2 (a clothes fragment)";
    case 3: return "3 (a cloth)";
    case 4: return "4 (a hidden usable item)";
    case 5: return "5 (an affection reward)";
    case 6: return "6 (a companion's cloth)";
    default: return std::to_string(type);
    }
}

} // namespace

SampleCheck::SampleCheck(std::string root) : root_(std::move(root)) {}

// The second part is written as a predicate of the first, so a finding reads as one sentence: a
// place, then "names bg/bg_3.jpg, which is missing". run sorts by this text, which groups the
// findings by place.
void SampleCheck::report(const std::string& where, const std::string& what) {
    findings_.push_back(where + ": " + what);
}

bool SampleCheck::exists(const std::string& path) const { return fs::is_regular_file(fs::path(root_) / path); }

// Reads a property list and holds it to the root type that the caller expects. A missing file,
// unparsable text and a wrong root are reported here and give a default Value; table and list turn
// that into an empty container, so their callers loop over nothing instead of testing for failure.
Value SampleCheck::propertyList(const std::string& path, Value::Type root) {
    if (!exists(path)) {
        report(path, "missing");
        return {};
    }
    std::optional<Value> read = parsePropertyList(*FileUtils::readFileAtPath(root_ + "/" + path));
    if (!read || read->getType() != root) {
        report(path,
               root == Value::Type::MAP ? "not a property list of a dictionary" : "not a property list of an array");
        return {};
    }
    return *read;
}

ValueMap SampleCheck::table(const std::string& path) {
    Value read = propertyList(path, Value::Type::MAP);
    return read.getType() == Value::Type::MAP ? read.asValueMap() : ValueMap{};
}

ValueVector SampleCheck::list(const std::string& path) {
    Value read = propertyList(path, Value::Type::VECTOR);
    return read.getType() == Value::Type::VECTOR ? read.asValueVector() : ValueVector{};
}

// Leaves it to the caller to report a missing file: loadTables does so, while checkScripts asks
// only for files it has just found in the folder. The line-end finding needs a line feed and no
// carriage return at all, so a one-line text without a break raises none.
std::optional<std::vector<std::string>> SampleCheck::csvLines(const std::string& path) {
    std::optional<std::string> text = FileUtils::readFileAtPath(root_ + "/" + path);
    if (!text)
        return std::nullopt;
    // The game splits a table at carriage returns only.
    if (text->find('\n') != std::string::npos && text->find('\r') == std::string::npos)
        report(path, "its lines end without a carriage return, so the game reads it as one line");
    return CCSVParse::linesOf(*text);
}

void SampleCheck::needFile(const std::string& path, const std::string& where) {
    if (!exists(path))
        report(where, "names " + path + ", which is missing");
}

// Asks two things in turn: that the file exists, then that the frame cache holds it as loaded. The
// second answer comes from the walk in readSheets, so this must run while the cache still holds
// those sheets.
void SampleCheck::needSheet(const std::string& sheet, const std::string& where) {
    if (!exists(sheet)) {
        report(where, "names the sheet " + sheet + ", which is missing");
        return;
    }
    if (!SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet))
        report(where, "names the sheet " + sheet + ", which has no picture or no frames");
}

// Looks in the names that readSheets gathered from the sheets' own text, so a frame counts as
// defined even when its sheet's picture is missing; that is reported against the sheet instead.
void SampleCheck::needFrame(const std::string& frame, const std::string& where) {
    if (!frameSheets_.count(frame))
        report(where, "names the frame " + frame + ", which no sheet defines");
}

// Notes the id and the place that names it without judging it. checkScripts compares the notes
// with the scripts in the folder, so a call made after checkScripts would have no effect.
void SampleCheck::needEvent(int id, const std::string& where) { namedEvents_.emplace(id, where); }

void SampleCheck::needSound(int number, const std::string& where) {
    needFile(formatted("music/music_%d.mp3", number), where);
}

void SampleCheck::needCharacter(int id, const std::string& where) {
    needSheet(formatted("character/characterEmote_%d.plist", id), where);
    if (id != 1)
        needFile(formatted("character/character_%d.png", id), where);
    // Without one the face sits at the body's corner.
    if (!facePositions_.count(std::to_string(id)))
        report(where, formatted("shows character %d, who has no face position in %s", id, facePositionTable));
}

void SampleCheck::needCompanion(int id, const std::string& where) {
    if (!companions_.count(std::to_string(id)))
        report(where, formatted("names companion %d, who has no row in zh-tw/data/teammate.plist", id));
}

// Looks a goods id up and judges it by the use its table makes of it. The type can be read only
// from an existing row, so a missing row ends the check with one finding. For example, goods 120
// of type 3 used as Grant need the key "120" in clothes_ and the icon clothicon_120.png; the same
// goods used as Gift are reported, as a gift must be of type 0.
void SampleCheck::needGoods(int id, Use use, const std::string& where) {
    const Value& row = valueAt(goods_, std::to_string(id));
    if (row.getType() != Value::Type::MAP) {
        report(where, formatted("names goods %d, which has no row in %s", id, goodsTable));
        return;
    }
    const ValueMap& fields = row.asValueMap();
    int type = intOf(valueAt(fields, "type"));
    bool cloth = type == 3 || type == 6;
    auto wrong = [&](const char* wanted) {
        report(where, formatted("names goods %d as %s, but its type is %s", id, wanted, typeName(type).c_str()));
    };
    switch (use) {
    case Use::Grant:
        if (type == 5)
            wrong("goods to grant");
        else if (cloth && !clothes_.count(std::to_string(id)))
            report(where,
                   formatted("grants cloth %d, which zh-cn/data/clothes.plist lacks, so it would go to the bag", id));
        break;
    case Use::Gift:
        if (type != 0)
            wrong("a gift");
        break;
    case Use::Fragment:
        if (type != 2)
            wrong("a clothes fragment");
        break;
    case Use::Cloth:
        if (!cloth)
            wrong("a cloth");
        break;
    case Use::Affection:
        if (type != 5)
            wrong("an affection reward");
        break;
    case Use::Price:
        if (id != 38 && id != 39)
            report(where, formatted("asks a price in goods %d, which is neither diamonds (38) nor gold (39)", id));
        break;
    case Use::ShopItem:
        if (type < 0 || type > 2)
            wrong("goods of the bag");
        else if (intOf(valueAt(fields, "diamonds")) <= 0)
            report(where, formatted("sells goods %d, which has no price in diamonds", id));
        break;
    case Use::BagItem:
        if (type < 0 || type > 2)
            wrong("goods of the bag");
        break;
    }
    // These two uses end before the icon test. The other uses need a picture, which lies in
    // another folder for clothes than for the rest.
    if (use == Use::Affection || use == Use::Price)
        return;
    if (cloth)
        needFile(formatted("reloadingLayer/clothicon_%d.png", id), where);
    else
        needFile(formatted("goods/icon_%d.jpg", id), where);
}

// A bad entry is reported and passed over, and the rest of the list is still checked. Each good
// entry must be fit to grant, whichever table the list comes from.
void SampleCheck::needRewardList(const Value& list, const std::string& where) {
    if (list.getType() != Value::Type::VECTOR) {
        report(where, "holds a reward list that is not an array");
        return;
    }
    for (const Value& grant : list.asValueVector()) {
        if (grant.getType() != Value::Type::MAP || valueAt(grant.asValueMap(), "rewardId").isNull()) {
            report(where, "holds a reward without a rewardId");
            continue;
        }
        needGoods(intOf(valueAt(grant.asValueMap(), "rewardId")), Use::Grant, where);
    }
}

// Must come before the checks: needGoods, needCompanion and needCharacter look ids up in these
// maps, and while the maps are empty each lookup would end in a finding. For the same reason a
// table that fails to load brings findings for the references into it, besides its own.
void SampleCheck::loadTables() {
    auto csvTable = [this](const std::string& path) {
        std::optional<std::vector<std::string>> lines = csvLines(path);
        if (!lines) {
            report(path, "missing");
            return ValueMap{};
        }
        ValueMap rows = CCSVParse::mapMapOfLines(*lines, path);
        // The line break after the last row makes a row without a key, as the game reads it.
        rows.erase("");
        return rows;
    };
    goods_ = csvTable(goodsTable);
    fights_ = csvTable("zh-tw/csv/fight.csv");
    endings_ = csvTable("zh-tw/csv/end.csv");
    companions_ = table("zh-tw/data/teammate.plist");
    monsters_ = table("zh-cn/data/monster.plist");
    clothes_ = table("zh-cn/data/clothes.plist");
    otherEvents_ = table("zh-cn/data/otherEvent.plist");
    photos_ = table("zh-cn/data/eventPhotos.plist");
    facePositions_ = table(facePositionTable);
}

// The file of omitted events may be absent, which means that nothing is left out. A line holds one
// id, with a remark allowed after "#": "120 # later" is cut to "120 ", loses its blank and adds
// 120 to omitted_. Lines that are empty after this are passed over, so a whole line can be a
// remark.
void SampleCheck::readOmitted() {
    std::optional<std::string> text = FileUtils::readFileAtPath(root_ + "/" + omittedFile);
    if (!text)
        return;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string id = line.substr(0, line.find('#'));
        id.erase(std::remove_if(id.begin(), id.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; }),
                 id.end());
        if (id.empty())
            continue;
        if (isNumber(id))
            omitted_.insert(textToInt(id));
        else
            report(omittedFile, "holds \"" + line + "\", which is not an event id");
    }
}

// Loads every sprite sheet of the set, one at a time, and notes which sheets define each frame name.
void SampleCheck::readSheets() {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->removeSpriteFrames();
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_)) {
        // Other property lists share the extension, so a file counts as a sheet only when its root
        // is a dictionary with a dictionary under "frames". The rest are passed over without a
        // finding, since propertyList reports a broken table when a check asks for it.
        if (!entry.is_regular_file() || entry.path().extension() != ".plist")
            continue;
        // generic_string gives forward slashes on each platform, to match the paths that needSheet
        // is given, such as textures/tSkill_3.plist.
        std::string relative = fs::relative(entry.path(), root_).generic_string();
        std::optional<Value> read = parsePropertyList(*FileUtils::readFileAtPath(entry.path().string()));
        if (!read || read->getType() != Value::Type::MAP)
            continue;
        const Value& frames = valueAt(read->asValueMap(), "frames");
        if (frames.getType() != Value::Type::MAP)
            continue;
        for (const auto& [name, geometry] : frames.asValueMap())
            frameSheets_[name].push_back(relative);
        cache->addSpriteFramesWithFile(relative);
        // The sheet's frames were just given their names, so any of them tells whether its picture loaded.
        for (const auto& [name, geometry] : frames.asValueMap()) {
            SpriteFrame* frame = cache->findSpriteFrame(name);
            if (!frame)
                continue;
            if (!frame->getTexture()) {
                const std::string& picture = frame->getTextureFileName();
                report(relative, "draws its frames from " + picture +
                                     (exists(picture) ? ", which cannot be read" : ", which is missing"));
                sheetsWithoutPicture_.insert(relative);
            }
            break;
        }
    }
    // The folder walk has no fixed order; the findings have.
    for (auto& [name, sheets] : frameSheets_)
        std::sort(sheets.begin(), sheets.end());
}

// Looks for frame names that several sheets define. Such a name is accepted when the sheets draw
// it alike, so the pixels are compared and not the positions in the pictures. Each sheet is held
// against the first in sorted order: with sheets A, B and C there are two comparisons, A with B
// and A with C.
void SampleCheck::checkSheetConflicts() {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    std::map<std::string, std::optional<Bitmap>> pictures;
    // The pixels that a sheet's frame shows; nothing when its picture cannot be read.
    auto pixelsOf = [&](const std::string& sheet, const std::string& name) -> std::optional<Bitmap> {
        // With only this sheet in the cache, the name cannot resolve to another sheet's frame. The
        // price is that the sheets loaded by readSheets are gone afterwards.
        cache->removeSpriteFrames();
        cache->addSpriteFramesWithFile(sheet);
        SpriteFrame* frame = cache->getSpriteFrameByName(name);
        if (!frame)
            return std::nullopt;
        const std::string& file = frame->getTextureFileName();
        // Decoded pictures are kept by file name, failures too, so a picture shared by many frames
        // is read once.
        if (!pictures.count(file)) {
            std::optional<std::string> bytes = FileUtils::getInstance()->readData(file);
            pictures[file] = bytes ? decodePicture(*bytes) : std::nullopt;
        }
        const std::optional<Bitmap>& picture = pictures[file];
        if (!picture)
            return std::nullopt;
        Rect rect = frame->getRect();
        // A rotated frame lies turned in the picture, so the area it covers has width and height
        // swapped: a frame of 30 by 50 is cut as 50 by 30. The pixels are copied as they lie,
        // without turning them back.
        int width = static_cast<int>(frame->isRotated() ? rect.size.height : rect.size.width);
        int height = static_cast<int>(frame->isRotated() ? rect.size.width : rect.size.height);
        Bitmap cut(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                cut.setPixel(
                    x, y, picture->pixelAt(static_cast<int>(rect.origin.x) + x, static_cast<int>(rect.origin.y) + y));
        return cut;
    };
    for (const auto& [name, defining] : frameSheets_) {
        // A sheet without its picture is reported as such, not as drawing its frames another way.
        std::vector<std::string> sheets;
        std::copy_if(defining.begin(), defining.end(), std::back_inserter(sheets),
                     [&](const std::string& sheet) { return !sheetsWithoutPicture_.count(sheet); });
        if (sheets.size() < 2)
            continue;
        std::optional<Bitmap> first = pixelsOf(sheets[0], name);
        for (size_t i = 1; i < sheets.size(); ++i) {
            std::optional<Bitmap> other = pixelsOf(sheets[i], name);
            // If either side could not be read, the two count as different. The sizes are compared
            // as well as the pixels, because 2 by 6 and 3 by 4 hold equally many pixels and could
            // match as a plain sequence.
            bool same = first && other && first->width == other->width && first->height == other->height &&
                        first->pixels == other->pixels;
            if (!same)
                report(sheets[i], "defines the frame " + name + " with another picture than " + sheets[0]);
        }
    }
    cache->removeSpriteFrames();
}

// Walks a section's steps, each either a text such as "story|120" or a dictionary of branches, and
// calls itself for the steps nested in a dictionary. Besides asking for files, it fills
// storyEvents_, from which checkScripts works out what a player can reach.
void SampleCheck::checkSteps(const ValueVector& steps, const std::string& where) {
    for (const Value& step : steps) {
        if (step.getType() == Value::Type::MAP) {
            bool choice = false, remembered = false;
            for (const auto& [key, value] : step.asValueMap()) {
                // Keys carry their own argument: "choose|2" gives the word "choose" and the number
                // "2". A key without a bar leaves the number empty.
                std::vector<std::string> parts = split(key, "|");
                const std::string& word = parts[0];
                std::string number = parts.size() > 1 ? parts[1] : "";
                if (word == "choose" || word == "friend") {
                    // The event stands behind the bar in the option's value: under the key
                    // "choose|2" the value "1|310" asks for event 310 and for button_dialog_2.png.
                    // A value without a numeric second part is reported and skipped, before choice
                    // is set.
                    std::vector<std::string> target = split(value.asString(), "|");
                    if (target.size() < 2 || !isNumber(target[1])) {
                        report(where, "the option " + key + " names no event behind a \"|\"");
                        continue;
                    }
                    needEvent(textToInt(target[1]), where);
                    storyEvents_.insert(textToInt(target[1]));
                    if (word == "choose") {
                        choice = true;
                        needFile(VeyClass::LocalLanguages("talk/button_dialog_" + number + ".png"), where);
                    } else {
                        needCompanion(textToInt(number), where);
                    }
                } else if (word == "bg") {
                    needFile("bg/bg_" + number + ".jpg", where);
                } else if (word == "chooseID") {
                    remembered = true;
                } else if (!isNumber(key)) {
                    report(where, "holds the key " + key + ", which is no step word and no event id");
                } else {
                    // A number as key is an event id, and its value holds more steps. A lone
                    // dictionary is wrapped into a list of one, so both forms take the same path.
                    needEvent(textToInt(key), where);
                    if (value.getType() == Value::Type::VECTOR)
                        checkSteps(value.asValueVector(), where);
                    else if (value.getType() == Value::Type::MAP)
                        checkSteps(ValueVector{value}, where);
                }
            }
            // Tested after the whole dictionary is read, because chooseID may come before or after
            // the options.
            if (choice && !remembered)
                report(where, "holds a choice without a chooseID");
            continue;
        }
        std::vector<std::string> parts = split(step.asString(), "|");
        if (parts.size() < 2) {
            report(where, "holds the step \"" + step.asString() + "\" without a value");
            continue;
        }
        const std::string& kind = parts[0];
        int value = textToInt(parts[1]);
        // "over" starts an event just as "story" does and also needs the picture of the same
        // number: "over|305" asks for script 305 and cg/cg_305.jpg.
        if (kind == "story" || kind == "over") {
            needEvent(value, where);
            storyEvents_.insert(value);
            if (kind == "over")
                needFile(formatted("cg/cg_%d.jpg", value), where);
        } else if (kind == "stage") {
            if (!fights_.count(std::to_string(value)))
                report(where, formatted("fights row %d, which zh-tw/csv/fight.csv lacks", value));
        } else if (kind == "game") {
            if (value != 2 && value != 3)
                report(where, formatted("plays game %d; a section plays only the dice (2) or tile linking (3)", value));
        } else if (kind == "movie") {
            // A piece movie's number is also its count of pictures: if 3 is one, pic_ny_1.png to
            // pic_ny_3.png are needed. The tests go from piece movie to companion to timeline, and
            // a number that none of them claims is reported.
            if (storyMovie::isPieceMovie(value)) {
                for (int piece = 1; piece <= value; ++piece)
                    needFile(formatted("storymovie/pic_ny_%d.png", piece), where);
            } else if (storyMovie::companionOf(value) != 0) {
                needCompanion(storyMovie::companionOf(value), where);
            } else if (!storyMovie::isTimelineMovie(value)) {
                report(where, formatted("plays movie %d, which has no content", value));
            }
        } else if (kind != "end") {
            report(where, "holds the step \"" + step.asString() + "\" of no known kind");
        }
    }
}

// Whether a step list can reach its stage's end on a first play: an ending's "over" closes the story there,
// unsettled.
static bool reachesEnd(const ValueVector& steps) {
    // Steps are read in order, and an end or an over in this list decides it: "story|5", "over|9",
    // "end|1" gives false. An over inside a branch closes only that branch, so the scan goes on
    // with the other branches and the steps after them; one branch that reaches an end is enough.
    for (const Value& step : steps) {
        if (step.getType() == Value::Type::MAP) {
            for (const auto& [key, value] : step.asValueMap())
                if (value.getType() == Value::Type::VECTOR && reachesEnd(value.asValueVector()))
                    return true;
        } else if (step.asString().rfind("end|", 0) == 0) {
            return true;
        } else if (step.asString().rfind("over|", 0) == 0) {
            return false;
        }
    }
    return false;
}

// Checks the chapters that exist and the links between them. A chapter that reads as empty is a
// finding only when it is chapter 1 or when the chapter before it leads into it; otherwise it is
// passed over, so a story may have fewer than ten chapters.
void SampleCheck::checkSections() {
    FileUtils::getInstance()->setAssetRoot(root_);
    if (sectionGameMain::readPlistOfChapter(1, 1).empty())
        report(VeyClass::LocalLanguages("data/sectionList_1.plist"), "missing, but a new game opens chapter 1");
    for (int chapter = 1; chapter <= 10; ++chapter) {
        ValueMap stages = sectionGameMain::readPlistOfChapter(chapter, 1);
        if (stages.empty())
            continue;
        std::string where = VeyClass::LocalLanguages(formatted("data/sectionList_%d.plist", chapter));
        // Sections must be numbered from 1 without a gap. With the keys 1, 2 and 4 the size is 3,
        // so section 3 is reported as absent.
        for (size_t stage = 1; stage <= stages.size(); ++stage) {
            const Value& steps = valueAt(stages, std::to_string(stage));
            if (steps.getType() != Value::Type::VECTOR) {
                report(where, formatted("has %zu sections but no section %zu", stages.size(), stage));
                continue;
            }
            checkSteps(steps.asValueVector(), where + formatted(", section %zu", stage));
        }
        // Only the last section is asked whether it leads on to another chapter. If its steps
        // cannot reach an end, no next chapter is needed, so a story that stops in an ending is
        // complete. Chapter 10 is the last one looked at and needs no successor.
        const Value& last = valueAt(stages, std::to_string(stages.size()));
        if (chapter < 10 && last.getType() == Value::Type::VECTOR && reachesEnd(last.asValueVector()) &&
            sectionGameMain::readPlistOfChapter(chapter + 1, 1).empty())
            report(
                VeyClass::LocalLanguages(formatted("data/sectionList_%d.plist", chapter + 1)),
                formatted("missing, but the end of chapter %d's last section opens chapter %d", chapter, chapter + 1));
    }
}

// Goes through the tables that are keyed by companion, then the skills that companions share and
// the events named by the game's code. A row's key is the companion's id, and many file names are
// built from it; companions_ serves as the reference that the other tables' keys are checked
// against.
void SampleCheck::checkCompanions() {
    const std::string teammates = "zh-tw/data/teammate.plist";
    for (const auto& [key, row] : companions_) {
        std::string where = teammates + ", companion " + key;
        if (row.getType() != Value::Type::MAP) {
            report(where, "is not a dictionary");
            continue;
        }
        const ValueMap& fields = row.asValueMap();
        int id = textToInt(key);
        if (intOf(valueAt(fields, "ID")) != id)
            report(where, "has another ID than its key");
        needCharacter(id, where);
        for (const char* picture : {"portrait/fightportrait_%d_1.png", "portrait/fightportrait_%d_2.png",
                                    "portrait/arttrait_%d_1.png", "attack/fight_%d.png"})
            needFile(formatted(picture, id), where);
        needFile(VeyClass::LocalLanguages(formatted("companion/arttrait_dn_%d.png", id)), where);
        needFile(VeyClass::LocalLanguages(formatted("companion/w_data_%d.png", id)), where);
        needFrame(formatted("arttrait_n_%d.png", id), where);
        // Here a field of the row, not the companion's id, gives the number in the file name, so
        // several companions can share one skill sheet, flight effect or sound.
        for (const char* animation : {"normalAttackAni", "critAttackAni"})
            needSheet(formatted("textures/tSkill_%d.plist", intOf(valueAt(fields, animation))), where);
        for (const char* fly : {"normalFly", "critFly"})
            needFile(formatted("particle/pfly_%d.plist", intOf(valueAt(fields, fly))), where);
        for (const char* sound : {"normalAttackmusic", "critAttackmusic", "normalFlymusic", "critFlymusic"})
            needSound(intOf(valueAt(fields, sound)), where);
        needGoods(intOf(valueAt(fields, "specialGift")), Use::Gift, where);
    }

    const std::string others = "zh-cn/data/otherEvent.plist";
    ValueMap hurt = table("zh-cn/data/hurtPosition.plist");
    for (const auto& [key, row] : otherEvents_) {
        std::string where = others + ", companion " + key;
        int id = textToInt(key);
        needCompanion(id, where);
        if (row.getType() != Value::Type::MAP)
            continue;
        const ValueMap& fields = row.asValueMap();
        // These fields are optional, so one that is absent is passed over, while one that is
        // present must have a script.
        for (const char* name : {"energy", "gift", "specialgift", "cpcloth", "hurt", "treat"}) {
            if (!valueAt(fields, name).isNull())
                needEvent(intOf(valueAt(fields, name)), where);
        }
        if (!valueAt(fields, "cpClothID").isNull())
            needGoods(intOf(valueAt(fields, "cpClothID")), Use::Cloth, where);
        // Playing a treatment would also open a practice game.
        for (const char* name : {"hurt", "treat"}) {
            int event = intOf(valueAt(fields, name));
            for (const auto& pair : PracticeLayer::unlockEvents)
                if (event != 0 && (event == pair[0] || event == pair[1]))
                    report(where, formatted("treats with event %d, which also unlocks a practice game", event));
        }
        if (valueAt(fields, "hurt").isNull() != valueAt(fields, "treat").isNull())
            report(where, "has one of the treatment's two events without the other");
        // A treat event brings needs of its own: two pictures and a row of wounds. Since hurt and
        // treat must come together, testing one of them is enough here.
        if (!valueAt(fields, "treat").isNull()) {
            needFile(formatted("WhackAMole/treat_cg_%d.jpg", id), where);
            needFile(formatted("WhackAMole/treat_cg_%d_1.jpg", id), where);
            if (!hurt.count(key))
                report(where, "is treated, but zh-cn/data/hurtPosition.plist has no wounds for it");
        }
    }
    for (const auto& [key, wounds] : hurt)
        needCompanion(textToInt(key), "zh-cn/data/hurtPosition.plist");

    for (const char* path :
         {"zh-cn/data/stateEvent.plist", "zh-cn/data/endEvent.plist", "zh-cn/data/hotSpringEvent.plist"}) {
        // One loop serves three tables of the same shape, companions as keys with arrays of
        // events. The path decides what is asked on top: a cg picture for each event in endEvent,
        // and two pictures for each companion in hotSpringEvent.
        bool endings = std::string(path).find("endEvent") != std::string::npos;
        bool spring = std::string(path).find("hotSpring") != std::string::npos;
        for (const auto& [key, events] : table(path)) {
            std::string where = std::string(path) + ", companion " + key;
            needCompanion(textToInt(key), where);
            if (spring) {
                needFile("cg/spring_cg_" + key + ".jpg", where);
                needFile("portrait/fightportrait_" + key + "_1.png", where);
            }
            if (events.getType() != Value::Type::VECTOR) {
                report(where, "is not an array of events");
                continue;
            }
            for (const Value& event : events.asValueVector()) {
                needEvent(intOf(event), where);
                if (endings)
                    needFile(formatted("cg/cg_%d.jpg", intOf(event)), where);
            }
        }
    }
    for (const auto& [key, row] : endings_) {
        int event = textToInt(valueAt(row.asValueMap(), "event").asString());
        needEvent(event, "zh-tw/csv/end.csv, ending " + key);
        needFile(formatted("cg/cg_%d.jpg", event), "zh-tw/csv/end.csv, ending " + key);
    }
    for (const auto& [key, levels] : table("zh-cn/data/teammateEmotes.plist")) {
        std::string where = "zh-cn/data/teammateEmotes.plist, companion " + key;
        needCompanion(textToInt(key), where);
        // The frame's name joins the companion with the emote, not with the level's key: companion
        // 4 with emote 2 needs emote_4_2.png at whatever level it stands.
        if (levels.getType() == Value::Type::MAP)
            for (const auto& [like, emote] : levels.asValueMap())
                needFrame(formatted("emote_%d_%d.png", textToInt(key), intOf(emote)), where);
    }
    for (const Value& skill : list("zh-cn/data/fitSkill.plist")) {
        if (skill.getType() != Value::Type::MAP)
            continue;
        const ValueMap& fields = skill.asValueMap();
        needSheet(formatted("textures/tSkill_%d.plist", intOf(valueAt(fields, "animation"))),
                  "zh-cn/data/fitSkill.plist");
        const Value& members = valueAt(fields, "fitID");
        if (members.getType() == Value::Type::VECTOR)
            for (const Value& member : members.asValueVector()) {
                needCompanion(intOf(member), "zh-cn/data/fitSkill.plist");
                needFile(formatted("attack/fight_heti_%d.png", intOf(member)), "zh-cn/data/fitSkill.plist");
            }
    }

    const std::string tutorial = "the game's new-game road";
    // These ids come from constants in the game's classes, so they are noted here as well;
    // otherwise a missing tutorial script would go unseen unless a table happened to name it.
    for (int event : {SetName::introEvent, SetName::namedEvent, guideMovie::prologueEvent, MainLayer::guideEvent,
                      guideAttackLayer::openingEvent, guideAttackLayer::closingEvent, WhackAMole::tutorialIntro,
                      WhackAMole::tutorialHealed, WhackAMole::tutorialLast})
        needEvent(event, tutorial);
}

// One number ties an album entry together: picture 305 needs the script of event 305, the full
// picture cg_305.jpg and the small cgicon_305.jpg. The person's portrait and frame are asked for
// before the array is tested, so a malformed row still shows what else it lacks.
void SampleCheck::checkAlbum() {
    const std::string where = "zh-cn/data/eventPhotos.plist";
    for (const auto& [key, pictures] : photos_) {
        needFile("portrait/arttrait_" + key + "_1.png", where + ", person " + key);
        needFrame("arttrait_n_" + key + ".png", where + ", person " + key);
        if (pictures.getType() != Value::Type::VECTOR) {
            report(where + ", person " + key, "is not an array of pictures");
            continue;
        }
        for (const Value& picture : pictures.asValueVector()) {
            int id = intOf(picture);
            needEvent(id, where + ", person " + key);
            needFile(formatted("cg/cg_%d.jpg", id), where + ", person " + key);
            needFile(formatted("cg/cgicon_%d.jpg", id), where + ", person " + key);
        }
    }
}

void SampleCheck::checkMinigames() {
    const std::string games = "zh-tw/data/smallGames.plist";
    ValueMap rows = table(games);
    // Game numbers run from 2 to 6, and unlockEvents is indexed from 0, hence game - 2: game 2
    // reads entry 0 and game 6 reads entry 4. checkScripts walks the same range, so a further game
    // means changing both loops and having an entry in that array.
    for (int game = 2; game <= 6; ++game) {
        std::string where = games + formatted(", game %d", game);
        const Value& row = valueAt(rows, std::to_string(game));
        if (row.getType() != Value::Type::MAP) {
            report(where, "missing");
            continue;
        }
        for (const char* name : {"firstEvent", "startEvent"}) {
            int event = intOf(valueAt(row.asValueMap(), name));
            if (event == 0)
                report(where, std::string("has no ") + name + ", so the game never starts");
            else
                needEvent(event, where);
        }
        if (valueAt(row.asValueMap(), "lockDetail").asString().empty())
            report(where, "has no lockDetail");
        needFrame(formatted("game_btn_%d.png", game), where);
        for (int event : PracticeLayer::unlockEvents[game - 2])
            needEvent(event, formatted("the practice menu's unlock of game %d", game));
    }
    needEvent(LinkLayer::timeOutEvent, "the tile-linking game's time-out");

    const std::string layouts = "link/LinkLook.plist";
    ValueVector boards = list(layouts);
    // list has already reported a missing file, so only a file that is there is called empty.
    if (exists(layouts) && boards.empty())
        report(layouts, "holds no layout");
    for (size_t i = 0; i < boards.size(); ++i) {
        std::string where = layouts + formatted(", layout %zu", i + 1);
        if (boards[i].getType() != Value::Type::MAP) {
            report(where, "is not a dictionary");
            continue;
        }
        const ValueMap& layout = boards[i].asValueMap();
        const Value& letters = valueAt(layout, "chessArray");
        // The size is tested first because the loop below reads exactly 24 entries by index;
        // further entries are ignored.
        if (letters.getType() != Value::Type::VECTOR || letters.asValueVector().size() < LinkLayer::innerCells) {
            report(where, "has fewer than 24 cells");
            continue;
        }
        if (valueAt(layout, "time").isNull() || valueAt(layout, "combo").isNull())
            report(where, "lacks its time or its combo");
        std::vector<int> kinds;
        for (size_t cell = 0; cell < LinkLayer::innerCells; ++cell) {
            // Kind 0 is an empty cell and needs no picture, but it is still passed on, since
            // LinkBoard takes the place of a tile from its index in this list.
            kinds.push_back(LinkLayer::whichNum(letters.asValueVector()[cell].asString()));
            if (kinds.back() != 0)
                needFrame(formatted("llk_btn_%d.png", kinds.back()), where);
        }
        // This also catches layouts with an odd number of one kind: three tiles of kind 5 leave
        // one that has no partner.
        if (!LinkBoard(kinds).canBeCleared())
            report(where, "cannot be cleared");
    }
}

// Follows goods ids from the reward, shop, gift and clothes tables to the goods table. What
// matters is the Use each table is checked with: the same id may be right as something granted and
// wrong as a gift.
void SampleCheck::checkGoods() {
    for (const char* path :
         {"zh-cn/data/rewardDaily.plist", "zh-cn/data/rewardDaily2.plist", "zh-cn/data/rewardDailyRepeat.plist",
          "zh-cn/data/rewardPay.plist", "zh-tw/data/rewardTask.plist"}) {
        ValueVector rows = list(path);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].getType() == Value::Type::MAP)
                needRewardList(valueAt(rows[i].asValueMap(), "rewardGoods"),
                               std::string(path) + formatted(", row %zu", i + 1));
        }
    }
    for (const auto& [level, grants] : table("zh-cn/data/levelGift.plist"))
        needRewardList(grants, "zh-cn/data/levelGift.plist, level " + level);
    for (const auto& [discount, offers] : table("zh-cn/data/rewardSpecialPrice.plist")) {
        std::string where = "zh-cn/data/rewardSpecialPrice.plist, group " + discount;
        if (offers.getType() != Value::Type::VECTOR)
            continue;
        for (const Value& offer : offers.asValueVector()) {
            if (offer.getType() != Value::Type::MAP)
                continue;
            // An offer needs both sides as dictionaries, because each holds its id under rewardId.
            // The goods are checked as granted, and the price must be in diamonds or gold.
            const Value& sold = valueAt(offer.asValueMap(), "exchance");
            const Value& price = valueAt(offer.asValueMap(), "diamond");
            if (sold.getType() != Value::Type::MAP || price.getType() != Value::Type::MAP) {
                report(where, "holds an offer without its goods or its price");
                continue;
            }
            needGoods(intOf(valueAt(sold.asValueMap(), "rewardId")), Use::Grant, where);
            needGoods(intOf(valueAt(price.asValueMap(), "rewardId")), Use::Price, where);
        }
    }
    const std::string shopTable = "zh-cn/data/shop_android.plist";
    ValueMap shop = table(shopTable);
    const Value& props = valueAt(shop, "props");
    if (props.getType() == Value::Type::VECTOR)
        for (const Value& prop : props.asValueVector())
            needGoods(intOf(prop), Use::ShopItem, shopTable + ", props");
    // The rows of gold, diamond packs and gift bags show the picture of their "ID".
    for (const auto& [tab, picture] :
         {std::pair{"coins", "goods/gold_%d.jpg"}, {"diamonds", "goods/iap_%d.jpg"}, {"IAP", "goods/iap_%d.jpg"}}) {
        const Value& rows = valueAt(shop, tab);
        if (rows.getType() != Value::Type::VECTOR)
            continue;
        for (const Value& row : rows.asValueVector())
            if (row.getType() == Value::Type::MAP)
                needFile(formatted(picture, intOf(valueAt(row.asValueMap(), "ID"))), shopTable + ", " + tab);
    }

    const std::string giftList = "zh-cn/data/giftProps.plist";
    ValueVector gifts = list(giftList);
    std::set<int> distinct;
    for (const Value& gift : gifts) {
        needGoods(intOf(gift), Use::Gift, giftList);
        // The second part of insert's result is false for an id seen before. The set is used again
        // below to look up the companions' favourite gifts.
        if (!distinct.insert(intOf(gift)).second)
            report(giftList, formatted("lists goods %d twice", intOf(gift)));
    }
    // The gift pack (goods 24) draws ten different entries of the list.
    if (exists(giftList) && gifts.size() < 10)
        report(giftList, formatted("holds %zu gifts, but the gift pack draws 10", gifts.size()));
    for (const auto& [key, row] : companions_) {
        int gift = intOf(valueAt(row.asValueMap(), "specialGift"));
        if (!distinct.count(gift))
            report("zh-tw/data/teammate.plist, companion " + key,
                   formatted("favours goods %d, which the gift list lacks, so it can never be given", gift));
    }

    // An entry pairs a cloth, as key, with the goods id of its fragment, as value; both must be in
    // the goods table with the fitting type.
    for (const auto& [cloth, fragment] : clothes_) {
        needGoods(textToInt(cloth), Use::Cloth, "zh-cn/data/clothes.plist");
        needGoods(intOf(fragment), Use::Fragment, "zh-cn/data/clothes.plist");
    }
    for (int cloth : reloadingLayer::wardrobeClothes)
        needGoods(cloth, Use::Cloth, "the wardrobe's list of clothes");
}

// Checks the place and the monsters of each fight, then what each monster needs. The slots are the
// columns position1 to position5, and an empty one is allowed as long as another is filled: a row
// with monsters in slots 2 and 4 counts two fighters and passes.
void SampleCheck::checkFights() {
    const std::string fights = "zh-tw/csv/fight.csv";
    for (const auto& [key, row] : fights_) {
        std::string where = fights + ", row " + key;
        const ValueMap& fields = row.asValueMap();
        needFile(formatted("bg/bg_%d.jpg", textToInt(valueAt(fields, "bg").asString())), where);
        int fighters = 0;
        for (int slot = 1; slot <= 5; ++slot) {
            std::string monster = valueAt(fields, formatted("position%d", slot)).asString();
            if (monster.empty())
                continue;
            ++fighters;
            if (!monsters_.count(monster))
                report(where, "names monster " + monster + ", which zh-cn/data/monster.plist lacks");
        }
        if (fighters == 0)
            report(where, "names no monster");
    }
    for (const auto& [key, row] : monsters_) {
        std::string where = "zh-cn/data/monster.plist, monster " + key;
        const ValueMap& fields = row.asValueMap();
        needFile("portrait/monster_" + key + ".png", where);
        for (const char* animation : {"normalAttackAni", "critAttackAni"})
            needSheet(formatted("textures/tSkill_%d.plist", intOf(valueAt(fields, animation))), where);
        // Monsters keep their flight effects under normalFlyAni and critFlyAni, while companions
        // use normalFly and critFly, so the two lists of fields are not interchangeable.
        for (const char* fly : {"normalFlyAni", "critFlyAni"})
            needFile(formatted("particle/pfly_%d.plist", intOf(valueAt(fields, fly))), where);
        for (const char* sound : {"normalAttackmusic", "critAttackmusic", "normalFlymusic", "critFlymusic"})
            needSound(intOf(valueAt(fields, sound)), where);
    }
}

// Reads an event's script row by row and asks for what its commands show or play. Columns count
// from 0: column 1 is the command, 2 the row to jump to and 3 a sound, except for heart; what
// later columns mean depends on the command. It also fills shownPictures_ for checkScripts.
void SampleCheck::checkScript(int id, const std::vector<std::string>& lines, const std::string& where) {
    size_t count = lines.size();
    // Rows count from 1, and 0 means no jump: in a script of 10 rows, 10 passes and 11 is
    // reported. The lambda holds count by reference, so it uses the value left after the empty
    // last lines are taken off.
    auto rowTarget = [&](int target, size_t row, const char* what) {
        if (target != 0 && (target < 1 || static_cast<size_t>(target) > count))
            report(where, formatted("row %zu %s row %d, outside the script's %zu rows", row, what, target, count));
    };
    bool ends = false;
    // A table's last line break leaves an empty last line, which no row reaches.
    while (count > 0 && lines[count - 1].empty())
        --count;
    for (size_t i = 0; i < count; ++i) {
        size_t row = i + 1;
        ValueVector cells = VeyClass::splitToValueVector(lines[i], ",");
        auto cell = [&](size_t column) { return column < cells.size() ? cells[column].asString() : std::string(); };
        std::string word = cell(1);
        const EventLayer::Command* command = EventLayer::commandOf(word);
        if (!command) {
            report(where,
                   formatted("row %zu has the command \"%s\", which the interpreter does not know", row, word.c_str()));
            continue;
        }
        // A row shorter than its command requires is not looked at further. A fin row that is too
        // short therefore does not count as the script's end.
        if (cells.size() < command->columns) {
            report(where, formatted("row %zu (%s) has %zu columns, fewer than its %zu", row, word.c_str(), cells.size(),
                                    command->columns));
            continue;
        }
        rowTarget(textToInt(cell(2)), row, "jumps to");
        if (word != "heart" && textToInt(cell(3)) != 0)
            needSound(textToInt(cell(3)), where);
        if (word == "fin") {
            ends = true;
        } else if (word == "scene") {
            needFile(formatted("bg/bg_%d.jpg", textToInt(cell(4))), where);
        } else if (word == "music") {
            if (!cell(4).empty() && cell(4) != "0")
                needSound(textToInt(cell(4)), where);
        } else if (word == "in") {
            int character = textToInt(cell(5));
            needCharacter(character, where);
            // Character 1 is not asked for an emote frame, and neither is emote 0. Otherwise
            // character 7 with emote 2 needs emote_7_2.png.
            if (character != 1 && textToInt(cell(8)) != 0)
                needFrame(formatted("emote_%d_%d.png", character, textToInt(cell(8))), where);
        } else if (word == "say") {
            if (!cell(4).empty() && cell(4) != "0") {
                int speaker = textToInt(cell(4));
                needFile(formatted("portrait/portrait_%d.png", speaker), where);
                // Only a cell of the form "bottom|n" names a second picture: speaker 12 with
                // "bottom|3" needs portrait_12.png and portrait_12_3.png.
                std::vector<std::string> face = split(cell(7), "|");
                if (face.size() >= 2 && face[0] == "bottom")
                    needFile(formatted("portrait/portrait_%d_%d.png", speaker, textToInt(face[1])), where);
            }
        } else if (word == "cgin") {
            needFile("cg/cg_" + cell(4) + ".jpg", where);
            shownPictures_[id].insert(textToInt(cell(4)));
        } else if (word == "reward") {
            needGoods(textToInt(cell(4)), Use::Affection, where);
        } else if (word == "choose") {
            for (size_t option = 4; option <= 6; ++option) {
                // An option has three parts between double bars, and the last is the row it leads
                // to. A cell of another shape, such as an unused option, gives no row to test.
                std::vector<std::string> parts = split(cell(option), "||");
                if (parts.size() == 3)
                    rowTarget(textToInt(parts[2]), row, "leads an option to");
            }
        }
    }
    if (count == 0)
        report(where, "has no rows");
    else if (!ends)
        report(where, "has no fin row, so the event never ends");
}

// Settles the events that the other checks noted, so it must run after the last of them. It first
// reads the scripts, which fills shownPictures_, then compares the ids in the folder with the
// named and the omitted ones, and at last asks whether unlocks and album pictures can be reached
// in play.
void SampleCheck::checkScripts() {
    const fs::path folder = fs::path(root_) / "zh-tw/csv";
    std::set<int> scripts;
    if (fs::is_directory(folder)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            // The folder also holds tables such as reward.csv and fight.csv; a name of digits only
            // marks a script.
            std::string stem = entry.path().stem().string();
            if (!entry.is_regular_file() || entry.path().extension() != ".csv" || !isNumber(stem))
                continue;
            int id = textToInt(stem);
            scripts.insert(id);
            std::string where = "zh-tw/csv/" + entry.path().filename().string();
            checkScript(id, csvLines(where).value_or(std::vector<std::string>{}), where);
        }
    }
    // A named event without a script is a finding unless it is listed as omitted. The loop after
    // this one holds the list itself to account: an omitted id must lack a script and must still
    // be named somewhere, so an entry cannot outlive its reason.
    for (const auto& [id, where] : namedEvents_) {
        if (!scripts.count(id) && !omitted_.count(id))
            report(where, formatted("names event %d, which has no script zh-tw/csv/%d.csv", id, id));
    }
    for (int id : omitted_) {
        if (scripts.count(id))
            report(omittedFile, formatted("leaves out event %d, which has a script", id));
        else if (!namedEvents_.count(id))
            report(omittedFile, formatted("leaves out event %d, which nothing names", id));
    }

    // What a player can reach by playing the story: every event the sections start, and the pictures those
    // events show.
    std::set<int> reached = storyEvents_;
    // An album picture has the number of its event, so pictures and events can share one set. If
    // event 120 shows picture 305, both 120 and 305 count as reached.
    for (int event : storyEvents_)
        for (int picture : shownPictures_[event])
            reached.insert(picture);
    for (int game = 2; game <= 6; ++game) {
        const int* events = PracticeLayer::unlockEvents[game - 2];
        // One of the two events within reach is enough; the finding comes only when both are out
        // of it.
        if (!reached.count(events[0]) && !reached.count(events[1]))
            report(formatted("the practice menu's unlock of game %d", game),
                   formatted("neither event %d nor %d is played by the story", events[0], events[1]));
    }
    bool pictureInReach = false;
    for (const auto& [person, pictures] : photos_) {
        if (pictures.getType() != Value::Type::VECTOR)
            continue;
        for (const Value& picture : pictures.asValueVector()) {
            int id = intOf(picture);
            if (scripts.count(id) && !shownPictures_[id].count(id))
                report(formatted("zh-tw/csv/%d.csv", id), formatted("replays album picture %d but never shows it", id));
            pictureInReach = pictureInReach || reached.count(id);
        }
    }
    if (!photos_.empty() && !pictureInReach)
        report("zh-cn/data/eventPhotos.plist", "holds no picture that the story shows");
}

std::vector<std::string> SampleCheck::run() {
    findings_.clear();
    FileUtils::getInstance()->reset();
    // The root must be set before sheets and chapters are loaded, because they are asked for by
    // relative path.
    FileUtils::getInstance()->setAssetRoot(root_);
    loadTables();
    readOmitted();
    // needFrame would report each frame while frameSheets_ is still empty, so this stands before
    // the checks.
    readSheets();
    checkSections();
    checkCompanions();
    checkAlbum();
    checkMinigames();
    checkGoods();
    checkFights();
    checkScripts();
    checkSheetConflicts();
    TextureCache::getInstance()->removeAllTextures();
    AutoreleasePool::drainCurrent();
    // unique drops only equal neighbours, so the sort must come first. Equal findings do occur:
    // two rows of one script that name the same missing picture give the same text, and one is
    // kept. Sorting also hides the order of the folder walks.
    std::sort(findings_.begin(), findings_.end());
    findings_.erase(std::unique(findings_.begin(), findings_.end()), findings_.end());
    return findings_;
}
