#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/StoreJson.h"

// The game's persistent key-value store. Each category is one JSON object in memory and one file in
// the writable folder: the base64 text of the RC4-enciphered compact JSON, beside a plain copy whose
// name ends in ".bac". Saves change the document in memory; only flush writes the files.
//
// A flush writes each file under a temporary name, syncs it and renames it over the old one, so a
// crash leaves the old save or the new one. A category file that cannot be read falls back to its
// plain copy; when both fail the bad file is moved aside (never overwritten) and the category starts
// afresh. The 14-character store key comes from the setting "store.key"; without a valid key no file
// is read or written.
class VeyUserDefault {
public:
    static constexpr const char* defaultCategory = "VUD_Default.bin";
    static constexpr size_t storeKeyLength = 14;

    // The one store; the first call opens or creates the default category.
    static VeyUserDefault* shared();
    // Drops the one store without writing it; the next shared() opens the writable folder afresh, as a
    // new process would (tests, tools).
    static void purgeShared();

    virtual ~VeyUserDefault();
    VeyUserDefault(const VeyUserDefault&) = delete;
    VeyUserDefault& operator=(const VeyUserDefault&) = delete;

    virtual std::string getCategory();
    virtual void setCategory(const std::string& category);

    // The writable folder followed by the category name.
    std::string getLocalFile(const std::string& category) const;
    // True when the file at that full path can be opened for reading.
    bool isCategoryExist(const std::string& path) const;
    // The deciphered text of the category file; nothing when it is missing, unreadable or not base64.
    std::optional<std::string> readFile(const std::string& category) const;
    // Loads the category (or its plain copy), or creates it and writes it at once.
    // Modifies: the category table; may move a damaged category file aside.
    void initCategory(const std::string& category);
    // The category's document, loaded or created on first use; never null.
    StoreJson* getCategoryNode(const std::string& category);
    // Writes the category's two files; false (and a log line) when either could not be written.
    bool flush();
    bool flush(const std::string& category);
    // The category's document as indented JSON, for people.
    std::string printf(const std::string& category);
    bool hasKey(const std::string& key);
    bool hasKey(const std::string& key, const std::string& category);

    bool loadBool(const std::string& key);
    bool loadBool(const std::string& key, bool defaultValue);
    bool loadBool(const std::string& key, bool defaultValue, const std::string& category);
    int loadInt(const std::string& key);
    int loadInt(const std::string& key, int defaultValue);
    int loadInt(const std::string& key, int defaultValue, const std::string& category);
    // A time stamp, in full: the stored integer as it stands, where loadInt cuts it to 32 bits.
    int64_t loadInt64(const std::string& key);
    int64_t loadInt64(const std::string& key, int64_t defaultValue);
    int64_t loadInt64(const std::string& key, int64_t defaultValue, const std::string& category);
    std::string loadString(const std::string& key);
    std::string loadString(const std::string& key, const std::string& defaultValue);
    std::string loadString(const std::string& key, const std::string& defaultValue, const std::string& category);
    std::vector<std::string> loadVectorString(const std::string& key);
    std::vector<std::string> loadVectorString(const std::string& key, const std::string& category);
    std::vector<int> loadVectorInt(const std::string& key);
    std::vector<int> loadVectorInt(const std::string& key, const std::string& category);
    std::map<std::string, std::string> loadMapSS(const std::string& key);
    std::map<std::string, std::string> loadMapSS(const std::string& key, const std::string& category);
    std::map<std::string, int> loadMapSI(const std::string& key);
    std::map<std::string, int> loadMapSI(const std::string& key, const std::string& category);

    // Modifies: the category's document in memory (a member keeps its place when it is replaced).
    void saveBool(const std::string& key, bool value);
    void saveBool(const std::string& key, bool value, const std::string& category);
    void saveInt(const std::string& key, int value);
    void saveInt(const std::string& key, int value, const std::string& category);
    // Stored as a JSON integer, as saveInt stores its values, so either load reads what fits it.
    void saveInt64(const std::string& key, int64_t value);
    void saveInt64(const std::string& key, int64_t value, const std::string& category);
    void saveString(const std::string& key, const std::string& value);
    void saveString(const std::string& key, const std::string& value, const std::string& category);
    void saveVectorString(const std::string& key, std::vector<std::string> value);
    void saveVectorString(const std::string& key, std::vector<std::string> value, const std::string& category);
    void saveVectorInt(const std::string& key, std::vector<int> value);
    void saveVectorInt(const std::string& key, std::vector<int> value, const std::string& category);
    void saveMapSS(const std::string& key, std::map<std::string, std::string> value);
    void saveMapSS(const std::string& key, std::map<std::string, std::string> value, const std::string& category);
    void saveMapSI(const std::string& key, std::map<std::string, int> value);
    void saveMapSI(const std::string& key, std::map<std::string, int> value, const std::string& category);

    // A category file's document from its bytes; shared with the save-file tool.
    static std::optional<StoreJson> decodeDocument(const std::string& fileBytes, const std::string& key);
    // Writes a temporary file beside the path, syncs it and renames it over the path; false and a log
    // line on failure, leaving the old file as it was.
    static bool writeFileSafely(const std::string& path, const std::string& bytes);
    // Writes a save from its document's text: the enciphered file at the path and its plain copy beside
    // it, the copy even when the first write fails so that the newest text is kept. False when either failed.
    static bool writeDocument(const std::string& path, const std::string& text, const std::string& key);

private:
    VeyUserDefault();

    const StoreJson* member(const std::string& key, const std::string& category);
    void put(const std::string& key, StoreJson value, const std::string& category);
    void moveAside(const std::string& path) const;

    std::map<std::string, std::unique_ptr<StoreJson>> categories_;
    std::string category_ = defaultCategory;
    std::string key_;
    bool hasValidKey_ = false;
    size_t lastSize_ = 0;
};
