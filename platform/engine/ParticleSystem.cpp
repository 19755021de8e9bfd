/*
 * Keeps an emitter's settings and clock and decides when it has ended. The factories build an
 * object, run one of its init methods and hand it back autoreleased; the settings come from a
 * property list, a dictionary or a stock effect's constants. Once the node has entered a scene,
 * update adds up time until the duration is reached and calls stopSystem, which may also take the
 * node out of its parent. The stock effects hook in by overriding initWithTotalParticles.
 */
#include "platform/engine/ParticleSystem.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureCache.h"

namespace qoru {

namespace {

// Runs the given init on a fresh object and returns null if it fails. The object can be deleted
// directly then, because it has not yet been autoreleased. The callers do the new themselves,
// since the constructors are protected and out of reach for this template.
template <class T, class Init> T* make(T* system, Init init) {
    if (!init(system)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

// Emitters made from a file never fail: a broken file gives one that has already ended.
template <class T> T* fromFile(T* system, const std::string& plist) {
    // The zero duration matters as well as the stop: if resetSystem is called later, the next
    // update ends the emitter again instead of letting it run for ever.
    if (!system->initWithFile(plist)) {
        system->setDuration(0);
        system->stopSystem();
    }
    system->autorelease();
    return system;
}

} // namespace

ParticleSystem* ParticleSystem::create(const std::string& plist) { return fromFile(new ParticleSystem(), plist); }

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
    return make(new ParticleSystem(), [&](ParticleSystem* s) { return s->initWithTotalParticles(numberOfParticles); });
}

// Gives back the reference taken in setTexture.
ParticleSystem::~ParticleSystem() {
    if (texture_)
        texture_->release();
}

// The call is virtual, so init on a stock effect runs that effect's own override with 150
// particles.
bool ParticleSystem::init() { return initWithTotalParticles(150); }

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The setter raises a negative count to 0.
    setTotalParticles(numberOfParticles);
    active_ = true;
    elapsed_ = 0;
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plist) {
    // Stored before anything can fail, so a broken emitter still names its source, and before
    // applyDefinition, which needs the path to find the picture.
    plistFile_ = plist;
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    QORU_FAIL_IF(!FileUtils::getInstance()->isFileExist(plist), false, "ParticleSystem: %s is missing", plist.c_str());
    ParticleDefinitionResult result = readParticleDefinition(FileUtils::getInstance()->getValueMapFromFile(plist));
    QORU_FAIL_IF(!result.definition, false, "ParticleSystem: %s cannot be read: %s", plist.c_str(),
                 result.error.c_str());
    applyDefinition(*result.definition);
    return true;
}

bool ParticleSystem::initWithDictionary(const ValueMap& dictionary) {
    if (!Node::init())
        return false;
    // No property list path is set on this way in, so on a new emitter the picture is looked up
    // only under the name as given.
    ParticleDefinitionResult result = readParticleDefinition(dictionary);
    QORU_FAIL_IF(!result.definition, false, "ParticleSystem: definition cannot be read: %s", result.error.c_str());
    applyDefinition(*result.definition);
    return true;
}

// Takes over all the settings and restarts the clock. A picture that cannot be found is no
// failure: the texture stays as it was and the name from the definition is kept.
void ParticleSystem::applyDefinition(const ParticleDefinition& definition) {
    duration_ = definition.duration;
    totalParticles_ = definition.totalParticles;
    life_ = definition.life;
    lifeVariance_ = definition.lifeVariance;
    emissionRate_ = definition.emissionRate;
    textureFileName_ = definition.textureFileName;
    active_ = true;
    elapsed_ = 0;
    if (!textureFileName_.empty()) {
        // The picture sits beside the property list unless named with a folder of its own.
        std::string picture = textureFileName_;
        // With "fx/fire.plist" and "spark.png", "fx/spark.png" is used if it exists, otherwise
        // "spark.png" is tried. A name such as "img/spark.png" skips the folder step.
        size_t slash = plistFile_.rfind('/');
        if (picture.find('/') == std::string::npos && slash != std::string::npos &&
            FileUtils::getInstance()->isFileExist(plistFile_.substr(0, slash + 1) + picture))
            picture = plistFile_.substr(0, slash + 1) + picture;
        if (FileUtils::getInstance()->isFileExist(picture))
            setTexture(TextureCache::getInstance()->addImage(picture));
    }
}

// Paired with onExit, so time counts only between the two. Neither touches elapsed_, so an emitter
// taken off and put back goes on from where it was.
void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::update(float dt) {
    if (!active_) {
        // One made stopped (its definition missing or broken) still leaves when it is to remove itself.
        if (autoRemoveOnFinish_ && parent_)
            stopSystem();
        return;
    }
    elapsed_ += dt;
    // A negative duration never ends, and a duration of 0 ends on the first update. Nothing may
    // follow the stop that relies on the node still having its parent.
    if (duration_ >= 0 && elapsed_ >= duration_)
        stopSystem();
}

// Does not put the node back: an emitter that removed itself must be added to a parent again
// before its clock can run.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
}

void ParticleSystem::stopSystem() {
    // Cleared before the removal, so whatever the removal calls already sees the emitter as ended.
    active_ = false;
    if (autoRemoveOnFinish_ && parent_) {
        // The emitter may be removed from inside its own update: it stays alive until the frame ends.
        retain();
        // Balances the retain above, so the count is unchanged once the pool drains.
        autorelease();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::setTexture(Texture2D* texture) {
    // Passing the current texture changes nothing. Otherwise the new one is retained before the
    // old one is released, and null drops the texture but leaves the file name as it was.
    if (texture == texture_)
        return;
    if (texture)
        texture->retain();
    if (texture_)
        texture_->release();
    texture_ = texture;
    if (texture_)
        textureFileName_ = texture_->getPath();
}

std::string ParticleSystem::getDescription() const {
    // An emitter made from a dictionary or a plain particle count has no path either and also
    // reads as "stock".
    std::string source = plistFile_.empty() ? "stock" : plistFile_;
    return "ParticleSystem " + source + (active_ ? " active" : " ended");
}

ParticleSystemQuad* ParticleSystemQuad::create() {
    return make(new ParticleSystemQuad(), [](ParticleSystemQuad* s) { return s->init(); });
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plist) {
    return fromFile(new ParticleSystemQuad(), plist);
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
    return make(new ParticleSystemQuad(),
                [&](ParticleSystemQuad* s) { return s->initWithTotalParticles(numberOfParticles); });
}

namespace {

// The stock effects' own looks: pool size by default, life and its spread in seconds.
struct StockEffect {
    int totalParticles;
    float life;
    float lifeVariance;
};

constexpr StockEffect smoke{200, 4, 1};
constexpr StockEffect snow{700, 45, 15};
constexpr StockEffect rain{1000, 4.5f, 0};

// Works out the rate from the count the caller asked for, not from the effect's default: smoke
// with 200 particles living 4 seconds gets 50 a second, with 100 it gets 25.
void applyStock(ParticleSystem* system, int numberOfParticles, const StockEffect& effect) {
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    system->setLife(effect.life);
    system->setLifeVar(effect.lifeVariance);
    system->setEmissionRate(effect.life > 0 ? static_cast<float>(numberOfParticles) / effect.life : 0);
}

} // namespace

ParticleSmoke* ParticleSmoke::create() { return createWithTotalParticles(smoke.totalParticles); }
ParticleSmoke* ParticleSmoke::createWithTotalParticles(int numberOfParticles) {
    return make(new ParticleSmoke(), [&](ParticleSmoke* s) { return s->initWithTotalParticles(numberOfParticles); });
}
// The base version is named explicitly, since an unqualified call would come back to this
// override. It runs first, so the effect's values are set only on a node that was initialised.
bool ParticleSmoke::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles))
        return false;
    applyStock(this, numberOfParticles, smoke);
    return true;
}

ParticleSnow* ParticleSnow::create() { return createWithTotalParticles(snow.totalParticles); }
ParticleSnow* ParticleSnow::createWithTotalParticles(int numberOfParticles) {
    return make(new ParticleSnow(), [&](ParticleSnow* s) { return s->initWithTotalParticles(numberOfParticles); });
}
// Calling init on a snow emitter also lands here, with 150 particles: 150 / 45 is about 3.3 a
// second, against about 15.6 for the default 700.
bool ParticleSnow::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles))
        return false;
    applyStock(this, numberOfParticles, snow);
    return true;
}

ParticleRain* ParticleRain::create() { return createWithTotalParticles(rain.totalParticles); }
ParticleRain* ParticleRain::createWithTotalParticles(int numberOfParticles) {
    return make(new ParticleRain(), [&](ParticleRain* s) { return s->initWithTotalParticles(numberOfParticles); });
}
// The default 1000 particles living 4.5 seconds give a rate of about 222 a second.
bool ParticleRain::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles))
        return false;
    applyStock(this, numberOfParticles, rain);
    return true;
}

} // namespace qoru
