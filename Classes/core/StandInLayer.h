#pragma once

#include <functional>
#include <string>

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Scene;
} // namespace qoru

// What a screen that is not built yet shows in its place: its name, and a "continue" button that does what
// the screen would do at its end, so the roads through it can be played.
class StandInLayer : public ELayer, public gameObject {
public:
    bool initStandIn(const std::string& name, std::function<void(StandInLayer*)> onContinue);

    // A scene named after the screen, holding the layer.
    static qoru::Scene* sceneWith(StandInLayer* layer, const std::string& name);
    // Posts a custom event with no payload.
    static void post(const std::string& eventName);

private:
    std::function<void(StandInLayer*)> onContinue_;
};

// Two-phase creation of a stand-in of type T.
template <typename T>
T* createStandIn(const std::string& name, std::function<void(StandInLayer*)> onContinue = nullptr) {
    auto* layer = new T();
    if (!layer->initStandIn(name, std::move(onContinue))) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}
