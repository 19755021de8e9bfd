#pragma once

#include <string>
#include <vector>

#include "../core/GameStart.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Random.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SimpleAudioEngine.h"
#include "platform/engine/Sprite.h"
#include "screens/CompanionDetailsLayer.h"
#include "screens/CompanionList.h"
#include "story/EventLayer.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

// The packed sample assets, sound on, a seeded random source and a new game whose companions the test
// chooses; pictures the sample borrows from other screens are written into a folder searched first.
class CompanionStage : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        qoru::FileUtils::getInstance()->addSearchPath(files.path(), true);
        for (const char* file : {"zh-cn/companion/mark_hurt.png", "zh-cn/companion/btn_back_ss.png", "num_w26.png",
                                 "storymovie/pic_light_1.png", "storymovie/pic_light_2.png",
                                 "zh-cn/companion/arttrait_dn_6.png", "character/character_6.png"})
            files.write(file, pngBytes(40, 40));
        VeyClass::shared()->forgetOriginPoint();
        VeyUserDefault::shared()->saveBool("ismusic", true);
        profile().newGameFile();
        profile().player.level = qoru::Value(5);
        profile().forever.gold = qoru::Value(1000);
        qoru::Random::shared().clearQueue();
        qoru::Random::shared().seed(7);
    }
    void TearDown() override {
        qoru::Random::shared().clearQueue();
        VeyClass::shared()->forgetOriginPoint();
        GameStart::TearDown();
    }

    // The player owns exactly these companions, as the sample table makes them.
    void own(const std::vector<int>& ids) {
        profile().player.teammatesMap.clear();
        for (int id : ids)
            profile().newTeammateWithId(std::to_string(id));
    }
    // Sets one field of a stored companion record.
    void set(int id, const std::string& field, int value) {
        qoru::ValueMap record = profile().player.teammatesMap["teammate" + std::to_string(id)].asValueMap();
        record[field] = qoru::Value(value);
        profile().player.teammatesMap["teammate" + std::to_string(id)] = qoru::Value(record);
    }
    int field(int id, const std::string& name) {
        return qoru::valueAt(profile().getteammateWithId(std::to_string(id)), name).asInt();
    }

    // The list on the stage, and the details over it on a companion.
    CompanionList* openList() {
        stage.run(CompanionList::createScene());
        return stage.find<CompanionList>();
    }
    CompanionDetailsLayer* openDetails(int id) {
        CompanionList* list = openList();
        CompanionDetailsLayer* details = CompanionDetailsLayer::createCompanionDetailsLayer(id);
        if (list && details)
            list->addChild(details, 10);
        stage.frames(1);
        return details;
    }
    // Opens the details and plays the greeting to its end.
    CompanionDetailsLayer* openDetailsPastGreeting(int id) {
        CompanionDetailsLayer* details = openDetails(id);
        playEvents();
        stage.advance(0.5f);
        return details;
    }

    EventLayer* event() { return stage.find<EventLayer>(); }
    // Taps the dialogue boxes until no event is on stage; false when one is still running.
    bool playEvents() {
        for (int taps = 0; taps < 80 && event(); ++taps) {
            if (!stage.tapPicture("portrait/dialog_bg_2.png"))
                stage.tapPicture("portrait/dialog_bg_1.png");
            stage.advance(0.6f);
        }
        return event() == nullptr;
    }

    TestFolder files;
};
