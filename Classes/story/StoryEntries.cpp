/*
 * Registers three text commands that jump straight into parts of the story: a section, a movie or
 * the opening. Each handler checks its arguments before it touches the screen and answers a
 * refusal with a sentence saying what is needed. The section and opening commands replace the
 * running scene, while the movie is laid over it.
 */
#include "core/GameEntries.h"

#include <string>
#include <vector>

#include "platform/base/Value.h"
#include "platform/engine/Director.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/Scene.h"
#include "story/sectionGameMain.h"
#include "story/startMovieScene.h"
#include "story/storyMovie.h"

using namespace qoru;

namespace {

// Whole decimal numbers only, so that a typing slip is refused instead of read as 0.
bool readNumber(const std::string& text, int& number) {
    // Nine digits at most keep the value within 999999999, which fits an int, so std::stoi cannot
    // throw. "007" is read as 7; "-1", "1.5" and "12a" are refused.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    number = std::stoi(text);
    return true;
}

} // namespace

void registerStoryEntries() {
    EntryRegistry& entries = EntryRegistry::shared();
    addSavedGameEntry(
        "section", "section CHAPTER SECTION: plays that section of the chapter on the current profile",
        [](const std::vector<std::string>& arguments) -> std::string {
            int chapter = 0;
            int section = 0;
            // The number of arguments is tested first, since the tests behind it read both of
            // them.
            if (arguments.size() != 2 || !readNumber(arguments[0], chapter) || !readNumber(arguments[1], section))
                return "section needs a chapter and a section number";
            // A section has no upper limit here: the runner itself goes back to the section list
            // when it finds no steps for it.
            if (chapter < 1 || chapter > 10 || section < 1)
                return "section needs a chapter from 1 to 10 and a section from 1";
            Director::getInstance()->replaceScene(sectionGameMain::createSceneWithSectionAndStage(chapter, section));
            return "";
        });
    entries.add("movie", "movie N: plays story movie N over the running screen",
                [](const std::vector<std::string>& arguments) -> std::string {
                    int number = 0;
                    if (arguments.size() != 1 || !readNumber(arguments[0], number))
                        return "movie needs a movie number";
                    // The movie becomes a child of the running scene, so without one there is
                    // nothing to attach it to.
                    Scene* scene = Director::getInstance()->getRunningScene();
                    if (!scene)
                        return "movie needs a running screen";
                    storyMovie* movie = storyMovie::creatWithID(number);
                    if (!movie)
                        return "movie " + arguments[0] + " could not be made";
                    // The same depth a movie gets when it is a step of a section.
                    scene->addChild(movie, sectionGameMain::stepZ);
                    return "";
                });
    entries.add("opening", "opening: the opening movie that follows an ending, then the title",
                [](const std::vector<std::string>& arguments) -> std::string {
                    if (!arguments.empty())
                        return "opening takes no arguments";
                    Director::getInstance()->replaceScene(startMovieScene::createScene());
                    return "";
                });
}
