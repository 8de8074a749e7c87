#pragma once

#include "platform/error.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes to a reader of outside bytes: it must read them or fail with a
// platform::Error, never crash, hang or read out of bounds.
template <class Record, class Reader> int fuzzReader(const uint8_t* data, size_t size, Reader read)
{
    Record record{};
    try {
        read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), record);
    } catch (const platform::Error&) {
    }
    return 0;
}
