// A cold start: the game manager built with every table of the packed sample set, as the title does
// while it is being shown for the first time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchGame.h"
#include "core/GameManager.h"
#include "core/VeyUserDefault.h"
#include "platform/engine/Director.h"

namespace {

namespace fs = std::filesystem;

// A first start finds neither the save nor its plain copy; a copy left behind would be restored from.
void removeSaves(const fs::path& writable) {
    std::string save = VeyUserDefault::defaultCategory;
    for (const std::string& name : {save, save + ".bac", save + ".tmp", save + ".bac.tmp"})
        fs::remove_all(writable / name);
}

// range(0): 0 for the very first start on an empty folder (a new account is made and written), 1 for a
// returning player (the saved account is read).
void coldStart(benchmark::State& state) {
    const char* const writableName = "qoru-bench-cold-start";
    if (!benchGame::useSampleAssets(state, writableName, "zh-cn/data/hotSpringsLevel.plist"))
        return;
    fs::path writable = fs::temp_directory_path() / writableName;
    bool returning = state.range(0) == 1;
    removeSaves(writable);
    if (returning) {
        Player* profile = GameManager::shareGameManager()->getPlayer();
        profile->newGameFile();
        profile->saveProfile();
        GameManager::purgeGameManager();
        VeyUserDefault::purgeShared();
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!returning)
            removeSaves(writable);
        state.ResumeTiming();
        GameManager* manager = GameManager::shareGameManager();
        benchmark::DoNotOptimize(manager);
        state.PauseTiming();
        GameManager::purgeGameManager();
        VeyUserDefault::purgeShared();
        state.ResumeTiming();
    }
    fs::remove_all(writable);
}

} // namespace

BENCHMARK(coldStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
