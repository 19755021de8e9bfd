#pragma once

namespace qoru {
class Scene;
} // namespace qoru

// Stand-in for the opening movie until that scene is built: an empty scene named "startMovieScene".
class startMovieScene {
public:
    static qoru::Scene* createScene();
};
