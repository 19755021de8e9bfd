#pragma once

#include "platform/engine/ScrollView.h"

// What the owner of a paged view hears: a tap on a page, the end of a glide onto another page, and the
// start of every glide with its duration.
class QmrPageScrollViewDelegate : public qoru::ScrollViewDelegate {
public:
    virtual void scrollViewPageClicked(int page) = 0;
    virtual void scrollViewScrollEnd(int page) = 0;
    virtual void scrollViewStartAdjust(int page, float duration) = 0;
};

// A scroll view that always comes to rest on a whole page. A drag moves the pages with the finger; on
// release the view glides to the next page, the previous one or back, by how far the content moved; a tap
// reports the page under it. While a touch or a glide is under way new touches are refused. Page i rests
// at the offset (-i x page width, 0).
class QmrPageScrollView : public qoru::ScrollView {
public:
    // A tap size of 0 x 0 means the page size. The owner sets the container's content size (pages x page
    // width) and the delegate. Null when the page is smaller than one point, since pages are counted by it.
    static QmrPageScrollView* createCCCgGameScrollView(const qoru::Size& pageSize, const qoru::Size& tapSize,
                                                       int pageCount);

    bool initWithPageSizeAndPageCount(const qoru::Size& pageSize, const qoru::Size& tapSize, int pageCount);
    void setDirection(Direction direction) override;

    // Glides (or jumps) to the page; an index outside the pages is ignored.
    void scrollToPage(int index, bool animated);
    // Picks the page for a drag from start to end and glides there.
    void adjustScrollView(const qoru::Vec2& start, const qoru::Vec2& end);
    int getCurPage() const;
    virtual void onScrollEnd(float dt);
    void scrollToNextPage();
    void scrollToPrePage();

    bool onTouchBegan(qoru::Touch* touch, qoru::Event* event) override;
    void onTouchMoved(qoru::Touch* touch, qoru::Event* event) override;
    void onTouchEnded(qoru::Touch* touch, qoru::Event* event) override;
    void onTouchCancelled(qoru::Touch* touch, qoru::Event* event) override;

    bool isLocked() const { return locked; }
    int getPageCount() const { return pageCount; }

    static constexpr float turnDistance = 50;
    static constexpr float outsideFactor = 0.35f;

    // Not owned; set before the first touch or glide.
    QmrPageScrollViewDelegate* pageDelegate = nullptr;

private:
    QmrPageScrollView() = default;
    qoru::Vec2 offsetOfPage(int index) const;
    int pageLength() const;

    bool locked = false;
    int pageCount = 0;
    int currentPage = 0;
    qoru::Vec2 lastTouchPoint;
    qoru::Vec2 touchStartOffset;
    qoru::Size pageSize;
    qoru::Size tapSize;
    float adjustSpeed = 1500;
    int pageDirection = 0;
};
