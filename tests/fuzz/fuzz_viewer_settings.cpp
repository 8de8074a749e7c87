#include "fuzz_reader.h"
#include "viewer_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzReader<vistaro::ViewerSettings>(data, size, vistaro::parseSettingsRecord);
}
