// Feeds arbitrary bytes to the theme catalogue reader, the document the web service sends.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "model/ThemeStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto document = ThemeStore::parse(bytes);
    if (document && document->valid.size() > ThemeStore::maxThemes) {
        __builtin_trap();
    }
    return 0;
}
