#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Value.h"

// Reads a folder of plain sample assets (the sources under assets/, before packing) and finds every
// reference that the game would follow into nothing: an event without its script, a goods id without
// its row or of the wrong type, a missing picture, frame, sheet or sound, a sheet without its picture, a
// frame that two sheets draw differently, a character shown without a face position, a missing chapter
// list, a tile-linking board that cannot be cleared, a fight with a monster that does not exist.
class SampleCheck {
public:
    explicit SampleCheck(std::string root);

    // Modifies: the file utilities' asset root and the sprite-frame and texture caches.
    // One line a finding, "<file>: <what is wrong>", sorted; empty when the set is whole.
    std::vector<std::string> run();

    // The file of event ids that the set leaves out on purpose, relative to the root.
    static constexpr const char* omittedFile = "omitted-events.txt";

private:
    // What a table uses a goods id for; each use admits some goods types.
    enum class Use { Grant, Gift, Fragment, Cloth, Affection, Price, ShopItem, BagItem };

    void report(const std::string& where, const std::string& what);
    bool exists(const std::string& path) const;
    // The property list at the path if its root is of the type; a finding and nothing otherwise.
    qoru::Value propertyList(const std::string& path, qoru::Value::Type root);
    qoru::ValueMap table(const std::string& path);
    qoru::ValueVector list(const std::string& path);
    std::optional<std::vector<std::string>> csvLines(const std::string& path);

    void needFile(const std::string& path, const std::string& where);
    void needSheet(const std::string& sheet, const std::string& where);
    void needFrame(const std::string& frame, const std::string& where);
    void needEvent(int id, const std::string& where);
    void needGoods(int id, Use use, const std::string& where);
    void needRewardList(const qoru::Value& list, const std::string& where);
    void needSound(int number, const std::string& where);
    void needCharacter(int id, const std::string& where);
    void needCompanion(int id, const std::string& where);

    void loadTables();
    void readOmitted();
    void readSheets();
    void checkSections();
    void checkSteps(const qoru::ValueVector& steps, const std::string& where);
    void checkCompanions();
    void checkAlbum();
    void checkMinigames();
    void checkGoods();
    void checkFights();
    void checkScripts();
    void checkScript(int id, const std::vector<std::string>& lines, const std::string& where);
    void checkSheetConflicts();

    std::string root_;
    std::vector<std::string> findings_;

    qoru::ValueMap goods_, fights_, endings_, companions_, monsters_, clothes_, otherEvents_, photos_, facePositions_;
    std::set<int> omitted_;
    // Event id to the first table that names it.
    std::map<int, std::string> namedEvents_;
    // Events a chapter's sections start, and pictures their scripts show.
    std::set<int> storyEvents_;
    // Script id to the pictures it shows.
    std::map<int, std::set<int>> shownPictures_;
    // Frame name to the sheets that define it.
    std::map<std::string, std::vector<std::string>> frameSheets_;
    // Sheets whose picture is missing or cannot be read.
    std::set<std::string> sheetsWithoutPicture_;
};
