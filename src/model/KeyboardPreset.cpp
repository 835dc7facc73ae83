#include "model/KeyboardPreset.h"

#include "base/Localization.h"

QList<KeyboardPreset> KeyboardPreset::defaults() {
    const bool zh = AppLanguage::isChinese();
    return {
        {QStringLiteral("14\""), zh ? QStringLiteral("宽85%") : QStringLiteral("85%"), 0.85, 0},
        {QStringLiteral("16\""), zh ? QStringLiteral("宽82%") : QStringLiteral("82%"), 0.82, 0},
        {QStringLiteral("15\""), zh ? QStringLiteral("宽82%") : QStringLiteral("82%"), 0.82, 0},
        {QStringLiteral("13\""), zh ? QStringLiteral("宽81%") : QStringLiteral("81%"), 0.81, 0},
    };
}
