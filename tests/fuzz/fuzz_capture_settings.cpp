#include "capture_settings.h"
#include "fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzReader<snaprill::CaptureSettings>(data, size, snaprill::parseCaptureSettings);
}
