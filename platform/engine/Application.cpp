/*
 * Tracks the one current delegate through construction and destruction, and keeps the context
 * attributes apart from it, so they can be set before a delegate exists.
 */
#include "platform/engine/Application.h"

#include "platform/base/Log.h"

namespace qoru {

namespace {
Application* current = nullptr;
GLContextAttrs contextAttrs;
} // namespace

Application::Application() {
    if (current)
        log("Application: a second delegate replaces the first");
    current = this;
}

Application::~Application() {
    // A delegate that was already replaced must not clear its successor.
    if (current == this)
        current = nullptr;
}

Application* Application::getInstance() { return current; }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs = attrs; }

GLContextAttrs Application::getGLContextAttrs() { return contextAttrs; }

} // namespace qoru
