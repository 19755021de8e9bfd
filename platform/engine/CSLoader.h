#pragma once

#include <memory>
#include <string>

#include "platform/engine/TimelineDefinition.h"

namespace qoru {

class ActionTimeline;
class Node;

// The loader of editor scene files. The editor's own files are not available: a file under the same
// name holds our JSON description (see TimelineDefinition.h), read once and kept.
class CSLoader {
public:
    static CSLoader* getInstance();

    // The node tree of the file. Sprites whose picture is missing become plain nodes; a missing or
    // malformed file logs and gives an empty node, so callers can go on.
    static Node* createNode(const std::string& filename);
    // A timeline of the file, ready to run on the node from createNode. A missing or malformed file logs
    // and gives a timeline of no frames, whose range ends (with its last-frame callback) at once.
    static ActionTimeline* createTimeline(const std::string& filename);

    // The description of a file, or null with a log line.
    std::shared_ptr<const TimelineDefinition> definitionFor(const std::string& filename);
    // Forgets the descriptions read (tests).
    void clearCache();

private:
    CSLoader() = default;
};

} // namespace qoru
