#include "hotkeys/HotKeyAction.h"

#include "base/Localization.h"

QString rawValue(HotKeyAction action) {
    switch (action) {
        case HotKeyAction::togglePanel:
            return QStringLiteral("togglePanel");
        case HotKeyAction::nextStyle:
            return QStringLiteral("nextStyle");
        case HotKeyAction::nextSound:
            return QStringLiteral("nextSound");
    }
    return {};
}

std::optional<HotKeyAction> hotKeyActionFromRawValue(const QString& raw) {
    for (HotKeyAction action : HotKeyActions::allCases) {
        if (rawValue(action) == raw) {
            return action;
        }
    }
    return std::nullopt;
}

QString title(HotKeyAction action) {
    switch (action) {
        case HotKeyAction::togglePanel:
            return AppLanguage::text("唤出面板", "Show panel");
        case HotKeyAction::nextStyle:
            return AppLanguage::text("切换视觉风格", "Next animation style");
        case HotKeyAction::nextSound:
            return AppLanguage::text("切换键盘音效", "Next typing sound");
    }
    return {};
}

QString subtitle(HotKeyAction action) {
    switch (action) {
        case HotKeyAction::togglePanel:
            return AppLanguage::text("在任何应用里都能打开 Clackwave 面板",
                                     "Opens the panel from any app");
        case HotKeyAction::nextStyle:
            return AppLanguage::text("按顺序切换到下一种视觉风格",
                                     "Steps through the animation styles in turn");
        case HotKeyAction::nextSound:
            return AppLanguage::text("按顺序切换到下一种键盘音效",
                                     "Steps through the typing sounds in turn");
    }
    return {};
}

std::optional<HotKeyBinding> defaultBinding(HotKeyAction action) {
    const quint32 optionCommand =
        carbonMask(ModifierKey::command) | carbonMask(ModifierKey::option);
    switch (action) {
        case HotKeyAction::togglePanel:
            return HotKeyBinding{4, optionCommand};
        case HotKeyAction::nextStyle:
            return HotKeyBinding{38, optionCommand};
        case HotKeyAction::nextSound:
            return HotKeyBinding{40, optionCommand};
    }
    return std::nullopt;
}
