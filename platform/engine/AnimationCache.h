#pragma once

#include <map>
#include <string>

#include "platform/base/Ref.h"
#include "platform/engine/Animation.h"

namespace qoru {

// Animations kept under names for later use.
class AnimationCache {
public:
    static AnimationCache* getInstance();

    void addAnimation(Animation* animation, const std::string& name);
    // Null when no animation has the name.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAllAnimations() { animations_.clear(); }

private:
    std::map<std::string, RefPtr<Animation>> animations_;
};

} // namespace qoru
