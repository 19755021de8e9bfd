#pragma once

#include <string>

#include "platform/engine/Node.h"

namespace qoru {

class SpriteFrame;
class Texture2D;

// A picture on screen: a texture and the rect of it shown, taken from a file or a sprite frame. The
// content size is the rect's size, or the frame's untrimmed size. No pixels are drawn here; tools and a
// renderer read what is shown through getPictureName, getPicturePath and getTextureRect.
class Sprite : public Node {
public:
    // An empty sprite with no picture, for use as a container.
    static Sprite* create();
    // Null and a log line when the picture or the frame is missing.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    bool init() override;
    // False and a log line when the picture or frame is missing; the sprite is then left empty.
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

    // A whole picture file: the rect becomes the picture's.
    virtual void setTexture(const std::string& filename);
    // Swaps the picture and keeps the rect, as for a body of the same size.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }

    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    // Where the shown rect sits inside the content box (trimmed frames sit off the corner).
    const Vec2& getOffsetPosition() const { return offsetPosition_; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    // Logs and keeps the current frame when no frame has the name.
    virtual void setSpriteFrame(const std::string& name);
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    // The frame shown; a sprite made from a file gets a frame of its texture and rect.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    virtual void setFlippedX(bool flipped);
    virtual void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    // Gray mode: drawn as the luminance of its picture with the picture's alpha, whatever its colour and
    // opacity, as the game's gray shader draws.
    void setGray(bool gray) { gray_ = gray; }
    bool isGray() const { return gray_; }

    // The picture shown: the frame's name when shown from a named frame, else the picture file relative
    // to the asset folder; "" for an empty sprite.
    std::string getPictureName() const;
    // The full path of the picture file shown, or "".
    std::string getPicturePath() const;

    std::string getDescription() const override;

protected:
    Sprite() = default;
    void setFrameTexture(Texture2D* texture, const std::string& textureFileName);
    void updateOffsetPosition();

    Texture2D* texture_ = nullptr;
    // The file behind the texture, kept when a sheet's picture is missing.
    std::string textureFileName_;
    mutable SpriteFrame* spriteFrame_ = nullptr;
    std::string frameName_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 unflippedOffsetFromCenter_;
    Vec2 offsetPosition_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    bool gray_ = false;
};

} // namespace qoru
