#pragma once

// The bridge to the app's Java side. The game manager creates the one instance at start-up and keeps it;
// the calls into the Java host class are added with the Java bridge. It holds no state.
class Plovex_android {
public:
    Plovex_android() = default;
};
