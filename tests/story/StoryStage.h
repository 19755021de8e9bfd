#pragma once

#include <string>
#include <vector>

#include "core/GameStart.h"
#include "core/Player.h"
#include "core/VeyUserDefault.h"
#include "platform/engine/FileUtils.h"
#include "support/TestFolder.h"

// A new game for the princess "小满" with sound on, and files of the test's own (event scripts, section
// lists, pictures) in a folder searched before the sample assets.
class StoryStage : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        qoru::FileUtils::getInstance()->addSearchPath(fixtures.path(), true);
        VeyUserDefault::shared()->saveBool("ismusic", true);
        profile().newGameFile();
        profile().player.name = qoru::Value("小满");
    }

    // Event id's script, one row a line.
    void script(int id, const std::vector<std::string>& rows) { writeScript(fixtures, id, rows); }

    TestFolder fixtures;
};
