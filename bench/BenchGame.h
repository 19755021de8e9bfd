// What the benchmarks of the game build alike: the packed sample set read as the game reads it, and the
// engine's own reference scene.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/ResourcesDecode.h"
#include "platform/base/Settings.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"

namespace benchGame {

// Reads the packed sample set of the bench preset's build tree, decoded with its key, and writes to the
// folder of the temporary directory of that name. False, with the benchmark skipped, when the probe table
// cannot be read.
// Modifies: the settings, the file reader's roots and the decoder.
inline bool useSampleAssets(benchmark::State& state, const std::string& writableName, const std::string& probe) {
    namespace fs = std::filesystem;
    // The benchmark programs run from the build tree of the bench preset, beside the packed assets.
    std::string assets = (fs::path(QORU_SOURCE_DIR) / "build" / "bench" / "assets").string();
    fs::path writable = fs::temp_directory_path() / writableName;
    fs::create_directories(writable);
    qoru::Settings::shared().load(assets + "/qoru.conf");
    qoru::FileUtils* files = qoru::FileUtils::getInstance();
    files->setAssetRoot(assets);
    files->setWritablePath(writable.string());
    std::string key = qoru::Settings::shared().getString("resource.key");
    ResourcesDecode::sharedDecode()->setXXTeaKey(key.c_str(), static_cast<int>(key.size()), resourceSign, 10);
    ResourcesDecode::installReadHook();
    if (files->getValueMapFromFile(probe).empty()) {
        state.SkipWithError("the packed sample assets are missing: build the bench preset first");
        return false;
    }
    return true;
}

// A fresh director on a 640x960 phone, as the host program starts one.
inline void newDirector() {
    qoru::Director* director = qoru::Director::getInstance();
    director->reset();
    qoru::GLView* view = qoru::GLView::create("qoru");
    view->setFrameSize(640, 960);
    view->setDesignResolutionSize(640, 960, qoru::ResolutionPolicy::FIXED_WIDTH);
    director->setOpenGLView(view);
}

// Fills the scene with 500 nodes, each moving back and forth for ever: the engine's reference frame.
inline void addMovingNodes(qoru::Scene* scene) {
    for (int i = 0; i < 500; ++i) {
        qoru::Node* node = qoru::Node::create();
        node->setPosition(static_cast<float>(i % 20) * 30, static_cast<float>(i / 20) * 30);
        scene->addChild(node);
        auto* move = qoru::MoveBy::create(0.5f + static_cast<float>(i % 7) * 0.1f, qoru::Vec2(20, 10));
        node->runAction(qoru::RepeatForever::create(qoru::Sequence::create(move, move->reverse(), nullptr)));
    }
}

} // namespace benchGame
