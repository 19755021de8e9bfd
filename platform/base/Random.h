#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace qoru {

// The game's one source of chance. It is seeded once at start (from the setting "random.seed" when it is
// set, else from the clock), so a run with a fixed seed repeats draw for draw. Nothing reseeds it per draw.
class Random {
public:
    // The largest value next() gives, as the C library's rand() would on this platform.
    static constexpr int MAX = 0x7fffffff;

    static Random& shared();

    void seed(uint32_t value);
    // "random.seed" from the settings when it holds a number, else the device clock.
    void seedFromSettings();

    // A value in [0, MAX].
    int next();
    // A value in [0, n); 0 with a log line when n <= 0, so no draw divides by zero.
    int below(int n);
    // A value in [0, 1).
    float unit();

    // Test hook: the next draws give these values (as next() would; below(n) takes them modulo n).
    void queue(const std::vector<int>& values);
    void clearQueue();

private:
    std::mt19937 engine_{1u};
    std::deque<int> queued_;
};

} // namespace qoru
