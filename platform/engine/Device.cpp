/*
 * Holds one density for the whole process; setDPI rejects zero and negative values, keeping the
 * previous one.
 */
#include "platform/engine/Device.h"

#include "platform/base/Log.h"

namespace qoru {

namespace {
int dotsPerInch = Device::DEFAULT_DPI;
} // namespace

int Device::getDPI() { return dotsPerInch; }

void Device::setDPI(int dpi) {
    QORU_FAIL_IF_VOID(dpi <= 0, "Device::setDPI: %d dots per inch is no density", dpi);
    dotsPerInch = dpi;
}

} // namespace qoru
