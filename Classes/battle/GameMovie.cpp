/*
 * Turns a skill's id into a playable animation by loading its sheet, finding how many frames the
 * sheet lists and collecting them by name. The frame count is remembered per skill, so the sheet
 * is parsed for counting until it yields a count above 0.
 */
#include "battle/GameMovie.h"

#include <string>
#include <vector>

#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Value.h"
#include "platform/engine/Animation.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/SpriteFrameCache.h"

using namespace qoru;

Animation* GameMovie::getMovieWithId(int id) {
    const std::string sheet = formatted("textures/tSkill_%d.plist", id);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // Runs even when the count is already known: frameCounts remembers a number, not the frames
    // themselves.
    cache->addSpriteFramesWithFile(sheet);

    size_t count = 0;
    auto known = frameCounts.find(id);
    if (known != frameCounts.end()) {
        count = known->second;
    } else {
        ValueMap plist = FileUtils::getInstance()->getValueMapFromFile(sheet);
        const Value& frames = valueAt(plist, "frames");
        count = frames.getType() == Value::Type::MAP ? frames.asValueMap().size() : 0;
        // A sheet that gave no frames is read again next time: it may have been missing only for now.
        if (count > 0)
            frameCounts.emplace(id, count);
        else
            log("GameMovie: the skill sheet %s has no frames", sheet.c_str());
    }

    std::vector<SpriteFrame*> list;
    // Frame names count from 1: skill 7 with three frames asks for skill_7_1.png to skill_7_3.png.
    // A name that is not found is skipped, which shortens the animation.
    for (size_t k = 1; k <= count; ++k) {
        const std::string name = formatted("skill_%d_%zu.png", id, k);
        if (SpriteFrame* frame = cache->getSpriteFrameByName(name))
            list.push_back(frame);
    }
    return Animation::createWithSpriteFrames(list, frameDelay, 1);
}
