/*
 * Replaces the natives with lambdas that append to one shared list, which tests read back through
 * records(). Natives may run on another thread than the test, so each access to the list takes
 * recordMutex.
 */
#include "JavaTestNatives.h"

namespace {

std::mutex recordMutex;
std::vector<NativeRecord> recorded;

void record(const char* name, int first, int second) {
    std::lock_guard lock(recordMutex);
    recorded.push_back({name, first, second, std::this_thread::get_id()});
}

} // namespace

void RecordingNatives::install() {
    qoru::BaseNatives natives;
    natives.cpay = [](qoru::JNIEnv*, qoru::jobject, qoru::jint product) { record("cpay", product, 0); };
    natives.egg = [](qoru::JNIEnv*, qoru::jobject, qoru::jint type, qoru::jint amount) { record("egg", type, amount); };
    natives.payUICallBack = [](qoru::JNIEnv*, qoru::jobject) { record("PayUICallBack", 0, 0); };
    natives.tvCallBack = [](qoru::JNIEnv*, qoru::jobject) { record("cTvCallBack", 0, 0); };
    qoru::JavaNatives::install(natives);
    clear();
}

std::vector<NativeRecord> RecordingNatives::records() {
    std::lock_guard lock(recordMutex);
    // Copied under the lock, so the caller can walk the result while natives go on recording.
    return recorded;
}

void RecordingNatives::clear() {
    std::lock_guard lock(recordMutex);
    recorded.clear();
}
