#pragma once

namespace qoru {

// What the GL context is asked for; the headless view records it.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

// The application delegate: the game derives from it, the host calls it. One instance at a time.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The delegate alive now, or null.
    static Application* getInstance();

    // Called before the view is made; sets the context attributes with setGLContextAttrs.
    virtual void initGLContextAttrs() {}
    // The view is set and the director ready: build the first scene. False stops the launch.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();
};

} // namespace qoru
