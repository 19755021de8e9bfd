#pragma once

#include "platform/engine/Layer.h"

// A screen as the game makes one: a layer of a class of its own, named after that class.
class TestScreen : public qoru::Layer {
public:
    QORU_CREATE_FUNC(TestScreen)
    bool init() override {
        if (!Layer::init())
            return false;
        setName("TestScreen");
        return true;
    }
};
