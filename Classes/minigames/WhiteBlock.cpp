/*
 * Makes and retires the tiles through one static list that all games share. A tile joins the list
 * with the next line index and a reference held by the list, and each way out of the list gives
 * that reference back. After a tap the indexes and the counter fall together, so the next tile
 * made continues the numbering.
 */
#include "minigames/WhiteBlock.h"

#include <algorithm>
#include <string>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/ActionInterval.h"

using namespace qoru;

std::vector<WhiteBlock*> WhiteBlock::blocks;
int WhiteBlock::totalLineIndex = 0;

WhiteBlock* WhiteBlock::CreateWhiteBlock() {
    auto* block = new WhiteBlock();
    std::string picture = "whiteBlock/tile_" + std::to_string(Random::shared().below(4) + 1) + ".png";
    // A missing picture leaves a plain empty sprite; only when that fails too is there no tile.
    if (!block->initWithFile(picture) && !block->init()) {
        delete block;
        return nullptr;
    }
    block->autorelease();
    ++totalLineIndex;
    block->setLineIndex(totalLineIndex);
    Action* wobble = RepeatForever::create(
        Sequence::create(MoveBy::create(0.2f, Vec2(4, 0)), MoveBy::create(0.2f, Vec2(-4, 0)), nullptr));
    wobble->setTag(wobbleTag);
    block->runAction(wobble);
    block->retain();
    blocks.push_back(block);
    return block;
}

void WhiteBlock::removeblock() {
    // The list's reference keeps the tile alive once its parent lets go, so release must come
    // last.
    removeFromParentAndCleanup(true);
    auto found = std::find(blocks.begin(), blocks.end(), this);
    QORU_FAIL_IF_VOID(found == blocks.end(), "WhiteBlock: a tile that is not listed");
    blocks.erase(found);
    release();
}

void WhiteBlock::moveDown() {
    for (WhiteBlock* block : blocks) {
        block->setLineIndex(block->getLineIndex() - 1);
        // Indexes 0, 1, 2 become -1, 0, 1, so just the tile tapped now shrinks and stops wobbling.
        if (block->getLineIndex() == 0) {
            block->setScale(0.9f);
            block->stopActionByTag(wobbleTag);
        }
    }
    --totalLineIndex;
}

void WhiteBlock::clearBlocks() {
    std::vector<WhiteBlock*> listed;
    listed.swap(blocks);
    for (WhiteBlock* block : listed)
        block->release();
    totalLineIndex = 0;
}

void WhiteBlock::forgetBlocksOf(const Node* layer) {
    std::vector<WhiteBlock*> kept;
    for (WhiteBlock* block : blocks) {
        if (block->getParent() == layer)
            block->release();
        else
            kept.push_back(block);
    }
    blocks.swap(kept);
}
