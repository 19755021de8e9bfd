#include "core/AppDelegate.h"

#include <string>

#include "core/GameEntries.h"
#include "core/GameManager.h"
#include "core/ResourcesDecode.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Settings.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"
#include "screens/StartGame.h"

using namespace qoru;

namespace {

// The keys the assets were made with. XXTEA and RC4 cannot run without a key: an empty one is refused,
// and what it would decipher reads as missing.
void giveDecoderItsKeys() {
    Settings& settings = Settings::shared();
    std::string resourceKey = settings.getString("resource.key");
    ResourcesDecode* decode = ResourcesDecode::sharedDecode();
    if (resourceKey.empty()) {
        log("AppDelegate: the setting \"resource.key\" is empty; enciphered assets cannot be read");
        decode->setXXTeaKey(nullptr, 0, nullptr, 0);
    } else {
        decode->setXXTeaKey(resourceKey.c_str(), static_cast<int>(resourceKey.size()), resourceSign,
                            static_cast<int>(sizeof resourceSign - 1));
    }
    ResourcesDecode::installReadHook();
    if (settings.getString("csv.key").empty())
        log("AppDelegate: the setting \"csv.key\" is empty; the CSV tables cannot be read");
}

} // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) {
        view = GLView::create("qoru");
        director->setOpenGLView(view);
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60);

    // Chosen from the screen's own size, before any design size applies. A screen relatively taller
    // than 2:3 shows the whole width; otherwise (exactly 2:3 included) the whole height.
    Size visible = view->getFrameSize();
    ResolutionPolicy policy = designHeight / designWidth < visible.height / visible.width
                                  ? ResolutionPolicy::FIXED_WIDTH
                                  : ResolutionPolicy::FIXED_HEIGHT;
    view->setDesignResolutionSize(designWidth, designHeight, policy);

    giveDecoderItsKeys();
    // Once for the whole run: a draw that reseeded from the clock would repeat every draw of that second.
    Random::shared().seedFromSettings();
    registerGameEntries();

    director->runWithScene(StartGame::createScene(true));
    return true;
}

void AppDelegate::applicationDidEnterBackground() { Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    GameManager* manager = GameManager::shareGameManager();
    if (manager->getInitedNowPower()) {
        manager->initHotSpringTime();
        manager->initNowPower();
    }
}

void qoru_app_init(JNIEnv*) {
    log("main: qoru_app_init");
    static AppDelegate* delegate = nullptr;
    if (!delegate)
        delegate = new AppDelegate();
}
