// Feeds arbitrary bytes to the browser's settings record reader: it must fail cleanly
// or read a record, never crash or read out of bounds.
#include "platform/error.h"
#include "viewer_settings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vistaro::ViewerSettings settings;
    try {
        vistaro::parseSettingsRecord(
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), settings);
    } catch (const platform::Error&) {
    }
    return 0;
}
