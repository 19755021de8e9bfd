#pragma once

#include <vector>

#include "LateGameProfile.h"
#include "SaveFolder.h"
#include "core/Player.h"

// The tables of the game manager that the profile reads, small: three cloths, one single-attempt stage.
struct FixtureTables : PlayerTables {
    const qoru::ValueMap& getClothesTable() const override { return clothes; }
    const qoru::ValueVector& getForeverLockSectionTable() const override { return singleAttempt; }

    qoru::ValueMap clothes{{"27", qoru::Value(34)}, {"28", qoru::Value(35)}, {"29", qoru::Value(36)}};
    qoru::ValueVector singleAttempt{
        qoru::Value(qoru::ValueMap{{"map", qoru::Value(1)}, {"section", qoru::Value(6)}}),
    };
};

// A save folder with a companion table of fourteen rows; start() makes the profile as the game
// manager would at start-up, restart() does the same in what stands for a new process.
class ProfileFolder : public SaveFolder {
protected:
    void SetUp() override {
        SaveFolder::SetUp();
        folder.write("assets/zh-tw/data/teammate.plist", teammateTableFixture(14));
    }

    void TearDown() override {
        for (Player* profile : profiles_)
            profile->release();
        SaveFolder::TearDown();
    }

    Player& start() {
        Player* profile = new Player();
        profile->setTables(&tables);
        profiles_.push_back(profile);
        return *profile;
    }

    Player& restartProfile() {
        restart();
        return start();
    }

    FixtureTables tables;

private:
    std::vector<Player*> profiles_;
};
