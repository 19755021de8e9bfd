/*
 * Numbers come from a queue of preset values first, and from one Mersenne Twister engine once that
 * queue is empty. Both below() and unit() scale what next() returns, so the seed and the queue
 * steer them too. Seeding leaves the queue as it is.
 */
#include "platform/base/Random.h"

#include <cstdlib>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"

namespace qoru {

Random& Random::shared() {
    static Random random;
    return random;
}

void Random::seed(uint32_t value) { engine_.seed(value); }

void Random::seedFromSettings() {
    std::string text = Settings::shared().getString("random.seed");
    if (!text.empty()) {
        char* end = nullptr;
        unsigned long long value = std::strtoull(text.c_str(), &end, 10);
        if (end && *end == '\0') {
            // Only the low 32 bits are kept: 4294967297 seeds the same run as 1.
            seed(static_cast<uint32_t>(value));
            return;
        }
        log("random: the setting random.seed \"%s\" is not a number; seeding from the clock", text.c_str());
    }
    seed(static_cast<uint32_t>(deviceTime()));
}

int Random::next() {
    if (!queued_.empty()) {
        int value = queued_.front();
        queued_.pop_front();
        // A negative queued value becomes 0, or below() could return a negative remainder.
        return value < 0 ? 0 : value;
    }
    // Dropping the top bit keeps the value from turning negative in an int.
    return static_cast<int>(engine_() & static_cast<uint32_t>(MAX));
}

int Random::below(int n) {
    QORU_FAIL_IF(n <= 0, 0, "random: a draw below %d asked for; 0 given", n);
    return next() % n;
}

float Random::unit() { return static_cast<float>(static_cast<double>(next()) / (static_cast<double>(MAX) + 1.0)); }

void Random::queue(const std::vector<int>& values) { queued_.insert(queued_.end(), values.begin(), values.end()); }

void Random::clearQueue() { queued_.clear(); }

} // namespace qoru
