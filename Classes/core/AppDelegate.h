#pragma once

#include "platform/engine/Application.h"

namespace qoru {
class JNIEnv;
} // namespace qoru

// The game's side of the application protocol: launch sets up the view, the frame rate, the design
// resolution and the decoder's key, then runs the title; background and foreground stop and restart
// the frame loop, and foreground recomputes the clocks once stamina has been initialised.
class AppDelegate : public qoru::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    static constexpr float designWidth = 640;
    static constexpr float designHeight = 960;
};

// The start hook: the engine's start-up calls it once per process with the Java environment. It logs
// and creates the application delegate, which lives until the process ends.
void qoru_app_init(qoru::JNIEnv* env);
