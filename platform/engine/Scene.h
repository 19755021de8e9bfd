#pragma once

#include "platform/engine/Node.h"

namespace qoru {

// The root of what the director shows: as large as the window, placed at its bottom-left corner.
class Scene : public Node {
public:
    QORU_CREATE_FUNC(Scene)
    bool init() override;
    std::string getDescription() const override;

protected:
    Scene() = default;
};

} // namespace qoru
