/*
 * Readies the game before its view exists. callGameStart runs the start hook and returns what the
 * engine then holds as its application. installPreparedSave reads a file, takes it as plain JSON
 * or else decodes it with the store key, and writes it where the game looks for its save.
 */
#include "host/GameStart.h"

#include "core/AppDelegate.h"
#include "core/StoreJson.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Settings.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Application.h"
#include "platform/java/JniHelper.h"

namespace qoru::host {

Application* callGameStart() {
    // The game's start function makes the delegate, which Application::getInstance() then gives.
    qoru_app_init(JniHelper::getEnv());
    return Application::getInstance();
}

std::string installPreparedSave(const std::string& file) {
    std::optional<std::string> bytes = FileUtils::readFileAtPath(file);
    if (!bytes)
        return "the save " + file + " cannot be read";
    std::string key = Settings::shared().getString("store.key");
    // Tested first because decoding and writing below both use the key.
    if (key.size() != VeyUserDefault::storeKeyLength)
        return "the setting store.key does not hold a valid key, so no save can be written";
    std::optional<StoreJson> document = StoreJson::parse(*bytes, true);
    if (!document)
        document = VeyUserDefault::decodeDocument(*bytes, key);
    // Covers both readings: JSON that parses but is no object is refused too.
    if (!document || !document->isObject())
        return file + " is neither a profile in JSON nor a save of this store key";
    std::string path = FileUtils::getInstance()->getWritablePath() + VeyUserDefault::defaultCategory;
    if (!VeyUserDefault::writeDocument(path, document->write(), key))
        return "the save cannot be written to " + path;
    return "";
}

} // namespace qoru::host
