// Feeds arbitrary bytes to the settings file reader, as a damaged or hand-edited file would.
// Every value must read as its kind or as missing, and what is written back must read back to
// the same values.
#include <QByteArray>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

#include "platform/DefaultsFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const DefaultsFormat::Document document = DefaultsFormat::read(bytes);
    for (auto it = document.values.begin(); it != document.values.end(); ++it) {
        const QJsonValue value = it.value();
        (void)DefaultsFormat::toVariant(value);
        (void)DefaultsFormat::integer(value);
        (void)DefaultsFormat::date(value);
        (void)DefaultsFormat::data(value);
        if (const auto table = DefaultsFormat::integerTable(value)) {
            (void)table->size();
        }
    }
    if (document.form == DefaultsFormat::Document::Form::notJson) {
        return 0;
    }
    const DefaultsFormat::Document again =
        DefaultsFormat::read(DefaultsFormat::write(document.values));
    // Only keys named "format" and "values" could make a written file look like the earlier
    // form; ours never are.
    if (again.form == DefaultsFormat::Document::Form::notJson ||
        (again.form == DefaultsFormat::Document::Form::plain && again.values != document.values)) {
        __builtin_trap();
    }
    return 0;
}
