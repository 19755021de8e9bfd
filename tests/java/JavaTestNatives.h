#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/java/JavaNatives.h"

// Doubles of the game's natives: each records what the Java side reported and on which thread.
struct NativeRecord {
    std::string name;
    int first = 0;
    int second = 0;
    std::thread::id thread;
};

class RecordingNatives {
public:
    static void install();
    static std::vector<NativeRecord> records();
    static void clear();
};
