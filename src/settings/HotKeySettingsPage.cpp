#include "settings/HotKeySettingsPage.h"

// Options structs are filled by name; the fields left out keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "base/Localization.h"
#include "hotkeys/HotKeyManager.h"
#include "platform/input/VirtualKeyCodes.h"
#include "settings/PanelStyle.h"
#include "settings/PanelWidgets.h"

namespace {

constexpr int kReturn = 36;
constexpr int kKeypadEnter = 76;
constexpr int kEscape = 53;

// The command, shift, option and control keys on either side; Caps Lock (57) is a key like any
// other and can be recorded.
bool isModifierKeyCode(int code) {
    return code == 54 || code == 55 || code == 56 || code == 58 || code == 59 || code == 60 ||
           code == 61 || code == 62;
}

// Where the platform gives no scan code (or one outside our table), the keys that steer the
// recorder are still told by their Qt key.
std::optional<int> fallbackKeyCode(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
            return kReturn;
        case Qt::Key_Enter:
            return kKeypadEnter;
        case Qt::Key_Escape:
            return kEscape;
        case Qt::Key_Shift:
            return 56;
        case Qt::Key_Control:
            return 59;
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
            return 58;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return 55;
        case Qt::Key_CapsLock:
            return 57;
        default:
            return std::nullopt;
    }
}

}  // namespace

KeyRecorder::KeyRecorder(std::function<void(HotKeyBinding)> onCapture,
                         std::function<void()> onCommit, std::function<void()> onCancel,
                         QObject* parent)
    : QObject(parent),
      m_onCapture(std::move(onCapture)),
      m_onCommit(std::move(onCommit)),
      m_onCancel(std::move(onCancel)) {
    if (qApp) {
        qApp->installEventFilter(this);
    }
}

KeyRecorder::~KeyRecorder() {
    if (qApp) {
        qApp->removeEventFilter(this);
    }
}

quint32 KeyRecorder::storedMask(Qt::KeyboardModifiers modifiers) {
    // The Super key stands for command, Alt for option.
    quint32 mask = 0;
    if (modifiers & Qt::MetaModifier) {
        mask |= 0x100;
    }
    if (modifiers & Qt::AltModifier) {
        mask |= 0x800;
    }
    if (modifiers & Qt::ControlModifier) {
        mask |= 0x1000;
    }
    if (modifiers & Qt::ShiftModifier) {
        mask |= 0x200;
    }
    return mask;
}

bool KeyRecorder::handleKey(int virtualKeyCode, Qt::KeyboardModifiers modifiers) {
    if (virtualKeyCode == kReturn || virtualKeyCode == kKeypadEnter) {
        m_onCommit();
    } else if (virtualKeyCode == kEscape) {
        m_onCancel();
    } else if (!isModifierKeyCode(virtualKeyCode) && virtualKeyCode >= 0) {
        m_onCapture(HotKeyBinding{static_cast<quint32>(virtualKeyCode), storedMask(modifiers)});
    }
    return true;
}

bool KeyRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Keep the press away from shortcuts; it arrives as a key press next.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    std::optional<int> code = fallbackKeyCode(key->key());
    if (!code) {
        code = VirtualKeyCodes::fromNativeScanCode(key->nativeScanCode());
    }
    // A key we cannot name is swallowed like the rest while recording.
    return code ? handleKey(*code, key->modifiers()) : true;
}

HotKeySettingsPage::HotKeySettingsPage(HotKeyManager& manager, KeyboardLayout& layout,
                                       QWidget* parent)
    : QWidget(parent), m_manager(manager), m_layout(layout) {
    using namespace PanelStyle;
    setObjectName(QStringLiteral("hotKeySettingsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* heading = new QVBoxLayout();
    heading->setSpacing(4);
    heading->addWidget(
        PanelStyle::label(AppLanguage::text("在任何应用里都能用的快捷键", "Global shortcuts"),
                          PanelStyle::trackedFont(11, QFont::DemiBold, 0.8), secondary(), this));
    auto* hint = PanelStyle::label(
        AppLanguage::text("点右侧的键位框，然后按下想要的组合。按 Esc 取消。",
                          "Click a shortcut field, then press the combination you want. Esc "
                          "cancels."),
        PanelStyle::font(10), tertiary(), this);
    hint->setWordWrap(true);
    heading->addWidget(hint);
    column->addLayout(heading);

    auto* card = new RoundedCard({.cornerRadius = 10,
                                  .fill = PanelStyle::white(0.035),
                                  .edge = PanelStyle::white(0.08),
                                  .edgeWidth = 0.8},
                                 this);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (size_t i = 0; i < HotKeyActions::allCases.size(); ++i) {
        rows->addWidget(row(HotKeyActions::allCases[i], card));
        if (i + 1 < HotKeyActions::allCases.size()) {
            rows->addWidget(new Hairline(0.05, card));
        }
    }
    column->addWidget(card);

    m_recordingLine =
        PanelStyle::label(QString(), PanelStyle::font(10), withOpacity(cyan(), 0.9), this);
    m_recordingLine->setObjectName(QStringLiteral("recordingLine"));
    column->addWidget(m_recordingLine);
    m_conflictLine = PanelStyle::label(
        AppLanguage::text(
            "有组合被系统或其它应用占用，换一个试试。",
            "Some shortcuts are taken by the desktop or another app — try a different "
            "one."),
        PanelStyle::font(10), withOpacity(orange(), 0.9), this);
    m_conflictLine->setObjectName(QStringLiteral("conflictLine"));
    m_conflictLine->setWordWrap(true);
    column->addWidget(m_conflictLine);

    auto* resetRow = new QHBoxLayout();
    resetRow->addStretch(1);
    m_resetButton = new PanelButton(
        AppLanguage::text("全部恢复默认", "Reset all"),
        {.symbol = QStringLiteral("arrow.counterclockwise"), .pointSize = 10, .color = secondary()},
        this);
    m_resetButton->setObjectName(QStringLiteral("resetAllButton"));
    connect(m_resetButton, &PanelButton::clicked, this, [this] {
        m_manager.resetAll();
        m_draft.reset();
        setRecording(std::nullopt);
    });
    resetRow->addWidget(m_resetButton);
    column->addLayout(resetRow);

    connect(&m_manager, &HotKeyManager::bindingsChanged, this, &HotKeySettingsPage::refresh);
    connect(&m_manager, &HotKeyManager::conflictsChanged, this, &HotKeySettingsPage::refresh);
    refresh();
}

QWidget* HotKeySettingsPage::row(HotKeyAction action, QWidget* parent) {
    using namespace PanelStyle;
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(12, 9, 12, 9);
    layout->setSpacing(10);
    auto* icon = new SymbolView(symbolName(action), 12, secondary(), widget);
    icon->setFixedWidth(18);
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    texts->addWidget(PanelStyle::label(title(action), PanelStyle::font(12), primary(), widget));
    texts->addWidget(PanelStyle::label(subtitle(action), PanelStyle::font(9), tertiary(), widget));
    layout->addLayout(texts);
    layout->addStretch(1);

    auto* field = new PanelButton(QString(), {}, widget);
    field->setObjectName(QStringLiteral("keyField-") + rawValue(action));
    connect(field, &PanelButton::clicked, this, [this, action] { toggleRecording(action); });
    m_keyFields[action] = field;
    layout->addWidget(field);

    auto* remove = new PanelButton(
        QString(),
        {.symbol = QStringLiteral("xmark.circle.fill"), .pointSize = 11, .color = tertiary()},
        widget);
    remove->setObjectName(QStringLiteral("removeButton-") + rawValue(action));
    remove->setToolTip(AppLanguage::text("关闭这个快捷键", "Disable this shortcut"));
    connect(remove, &PanelButton::clicked, this, [this, action] {
        m_manager.setBinding(action, std::nullopt);
        m_manager.save();
        m_manager.reregisterAll();
    });
    m_removeButtons[action] = remove;
    layout->addWidget(remove);
    return widget;
}

void HotKeySettingsPage::toggleRecording(HotKeyAction action) {
    m_draft.reset();
    setRecording(m_recording == action ? std::nullopt : std::optional<HotKeyAction>(action));
}

void HotKeySettingsPage::setRecording(std::optional<HotKeyAction> action) {
    m_recording = action;
    if (m_recording && !m_recorder) {
        m_recorder = new KeyRecorder(
            [this](HotKeyBinding binding) {
                m_draft = binding;
                refresh();
            },
            [this] { commit(); }, [this] { cancel(); }, this);
    } else if (!m_recording && m_recorder) {
        // The recorder may be the caller (commit or cancel from its filter): delete it later.
        m_recorder->deleteLater();
        m_recorder = nullptr;
    }
    refresh();
}

void HotKeySettingsPage::commit() {
    if (!m_recording || !m_draft) {
        return;
    }
    const HotKeyAction action = *m_recording;
    if (const auto owner = m_manager.conflictOwner(*m_draft, action)) {
        m_manager.setBinding(*owner, std::nullopt);
        m_manager.save();
        m_manager.reregisterAll();
    }
    m_manager.setBinding(action, *m_draft);
    m_manager.save();
    m_manager.reregisterAll();
    m_draft.reset();
    setRecording(std::nullopt);
}

void HotKeySettingsPage::cancel() {
    m_draft.reset();
    setRecording(std::nullopt);
}

void HotKeySettingsPage::refresh() {
    using namespace PanelStyle;
    const HotKeyBindings& bindings = m_manager.bindings();
    for (HotKeyAction action : HotKeyActions::allCases) {
        const bool recording = m_recording == action;
        const auto bound = bindings.find(action);
        const bool hasBinding = bound != bindings.end();
        PanelButton::Look look{.pointSize = 11,
                               .weight = QFont::Medium,
                               .color = cyan(),
                               .fill = recording ? withOpacity(cyan(), 0.12) : white(0.06),
                               .edge = recording ? withOpacity(cyan(), 0.5) : white(0.1),
                               .edgeWidth = 0.8,
                               .cornerRadius = 6,
                               .padding = QMargins(8, 4, 8, 4),
                               .monospaced = true,
                               .minimumWidth = 74};
        QString text;
        if (recording) {
            text = m_draft ? m_draft->display(m_layout)
                           : AppLanguage::text("按下组合…", "Press keys…");
        } else if (hasBinding) {
            text = bound->second.display(m_layout);
            look.color = m_manager.conflicts().count(action) ? orange() : primary();
        } else {
            text = AppLanguage::text("未设置", "Off");
            look.pointSize = 10;
            look.weight = QFont::Normal;
            look.monospaced = false;
            look.color = tertiary();
        }
        PanelButton* field = m_keyFields.at(action);
        field->setText(text);
        field->setLook(look);

        PanelButton* remove = m_removeButtons.at(action);
        remove->setEnabled(hasBinding);
        QSizePolicy policy = remove->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        remove->setSizePolicy(policy);
        remove->setVisible(hasBinding);
    }

    m_recordingLine->setVisible(m_recording.has_value());
    if (m_recording) {
        m_recordingLine->setText(
            m_draft ? (AppLanguage::isChinese()
                           ? QStringLiteral("将设为 ") + m_draft->display(m_layout) +
                                 QStringLiteral("，按 Enter 确认")
                           : QStringLiteral("Will be set to ") + m_draft->display(m_layout) +
                                 QStringLiteral(" — press Enter to confirm"))
                    : AppLanguage::text("请按下新的组合…", "Press a key combination…"));
    }
    m_conflictLine->setVisible(!m_manager.conflicts().empty());
}
