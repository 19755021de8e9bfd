#pragma once

#include "platform/engine/Node.h"

namespace qoru {

// A screen-sized container, placed at its parent's bottom-left corner.
class Layer : public Node {
public:
    QORU_CREATE_FUNC(Layer)
    bool init() override;
    std::string getDescription() const override;

protected:
    Layer() = default;
};

} // namespace qoru
