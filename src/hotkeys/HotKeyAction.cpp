#include "hotkeys/HotKeyAction.h"

#include "base/EnumTable.h"
#include "base/Localization.h"

namespace {

struct HotKeyActionFacts {
    HotKeyAction action;
    const char* raw;
    const char* titleChinese;
    const char* titleEnglish;
    const char* subtitleChinese;
    const char* subtitleEnglish;
    quint32 defaultKeyCode;  // with Alt + Super
    const char* symbol;
};

constexpr std::array<HotKeyActionFacts, HotKeyActions::allCases.size()> kActions = {{
    {HotKeyAction::togglePanel, "togglePanel", "唤出面板", "Show panel",
     "在任何应用里都能打开 Clackwave 面板", "Opens the panel from any app", 4,
     "rectangle.on.rectangle"},
    {HotKeyAction::nextStyle, "nextStyle", "切换视觉风格", "Next animation style",
     "按顺序切换到下一种视觉风格", "Steps through the animation styles in turn", 38, "sparkles"},
    {HotKeyAction::nextSound, "nextSound", "切换键盘音效", "Next typing sound",
     "按顺序切换到下一种键盘音效", "Steps through the typing sounds in turn", 40, "speaker.wave.2"},
}};
static_assert(EnumTable::inCaseOrder(kActions, &HotKeyActionFacts::action,
                                     HotKeyActions::allCases));

const HotKeyActionFacts& facts(HotKeyAction action) {
    return EnumTable::row(kActions, action);
}

}  // namespace

QString rawValue(HotKeyAction action) {
    return QString::fromUtf8(facts(action).raw);
}

std::optional<HotKeyAction> hotKeyActionFromRawValue(const QString& raw) {
    return EnumTable::caseWith(kActions, &HotKeyActionFacts::action, &HotKeyActionFacts::raw, raw);
}

QString title(HotKeyAction action) {
    return AppLanguage::text(facts(action).titleChinese, facts(action).titleEnglish);
}

QString subtitle(HotKeyAction action) {
    return AppLanguage::text(facts(action).subtitleChinese, facts(action).subtitleEnglish);
}

std::optional<HotKeyBinding> defaultBinding(HotKeyAction action) {
    const quint32 optionCommand = storedMask(ModifierKey::super) | storedMask(ModifierKey::alt);
    return HotKeyBinding{facts(action).defaultKeyCode, optionCommand};
}

QString symbolName(HotKeyAction action) {
    return QString::fromUtf8(facts(action).symbol);
}
