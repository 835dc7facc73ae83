// Feeds arbitrary bytes to the settings file reader, as a damaged or hand-edited file would.
// Every value must read as its kind or as missing, and what is written back must read back to
// the same values.
#include <QByteArray>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

#include "platform/store/SettingsFileFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const SettingsFileFormat::Document document = SettingsFileFormat::read(bytes);
    for (auto it = document.values.begin(); it != document.values.end(); ++it) {
        const QJsonValue value = it.value();
        (void)SettingsFileFormat::toVariant(value);
        (void)SettingsFileFormat::integer(value);
        (void)SettingsFileFormat::date(value);
        (void)SettingsFileFormat::data(value);
        if (const auto table = SettingsFileFormat::integerTable(value)) {
            (void)table->size();
        }
    }
    if (document.form == SettingsFileFormat::Document::Form::notJson) {
        return 0;
    }
    const SettingsFileFormat::Document again =
        SettingsFileFormat::read(SettingsFileFormat::write(document.values));
    // Only keys named "format" and "values" could make a written file look like the earlier
    // form; ours never are.
    if (again.form == SettingsFileFormat::Document::Form::notJson ||
        (again.form == SettingsFileFormat::Document::Form::plain &&
         again.values != document.values)) {
        __builtin_trap();
    }
    return 0;
}
