#include "hotkeys/ModifierKey.h"

#include "base/EnumTable.h"

namespace {

struct ModifierKeyRaw {
    ModifierKey key;
    const char* raw;
};

constexpr std::array<ModifierKeyRaw, ModifierKeys::allCases.size()> kRaw = {{
    {ModifierKey::super, "super"},
    {ModifierKey::alt, "alt"},
    {ModifierKey::shift, "shift"},
    {ModifierKey::control, "control"},
}};
static_assert(EnumTable::inCaseOrder(kRaw, &ModifierKeyRaw::key, ModifierKeys::allCases));

}  // namespace

QString rawValue(ModifierKey key) {
    return QString::fromUtf8(EnumTable::row(kRaw, key).raw);
}

std::optional<ModifierKey> modifierKeyFromRawValue(const QString& raw) {
    return EnumTable::caseWith(kRaw, &ModifierKeyRaw::key, &ModifierKeyRaw::raw, raw);
}
