#pragma once

namespace qoru {

// The phone's hardware as the engine reports it. Headless there is no screen to ask: the density is Android's
// baseline of 160 dots per inch unless the host or a test sets another.
class Device {
public:
    static constexpr int DEFAULT_DPI = 160;

    static int getDPI();
    static void setDPI(int dpi);
};

} // namespace qoru
