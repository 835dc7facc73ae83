// The status item, its icon and title, the hop, and the status menu.
#include "app/AppDelegate.h"
#include "app/KeyboardMonitor.h"
#include "base/Localization.h"
#include "base/Scheduler.h"
#include "model/CompactCount.h"
#include "platform/shell/PanelHost.h"
#include "platform/shell/StatusItemHost.h"
#include "platform/shell/Symbols.h"
#include "share/ShareText.h"

namespace {
constexpr double kHopSeconds = 0.16;
}

void AppDelegate::setupTrayItem() {
    m_statusItem = m_services.makeStatusItem();
    if (!m_statusItem) {
        return;
    }
    m_statusItem->setSymbol(QStringLiteral("waveform"), false);
    connect(m_statusItem.get(), &StatusItemHost::leftClicked, this, &AppDelegate::toggleSettings);
    connect(m_statusItem.get(), &StatusItemHost::rightClicked, this, &AppDelegate::showStatusMenu);
    connect(m_statusItem.get(), &StatusItemHost::panelRequested, this,
            &AppDelegate::showSettingsPanel);
    // Hosts that draw the menu themselves ask for it afresh each time they open it.
    m_statusItem->setMenuSource([this] { return statusMenuEntries(); });
}

// A right click arrives as its own signal and goes straight to the menu.
void AppDelegate::toggleSettings() {
    if (m_settingsPanel && m_settingsPanel->isShown()) {
        m_settingsPanel->closePanel();
    } else {
        showSettingsPanel();
    }
}

void AppDelegate::updateStatusIcon() {
    if (!m_statusItem) {
        return;
    }
    QString name =
        m_settings.isPaused() ? QStringLiteral("waveform.slash") : QStringLiteral("waveform");
    if (m_services.availableUpdateVersion()) {
        name += QStringLiteral(".badge");
        if (!Symbols::exists(name)) {
            name.chop(6);
        }
    }
    m_statusItem->setSymbol(name, m_settings.isPaused());
    updateStatusTitle();
}

void AppDelegate::updateStatusTitle() {
    if (!m_statusItem) {
        return;
    }
    const QString title = m_settings.showStatsInMenuBar()
                              ? QStringLiteral(" ") + compactCount(m_stats.today())
                              : QString();
    if (title != m_statusItem->title()) {
        m_statusItem->setTitle(title);
    }
    // Worded as the panel's statistics card words today's count.
    const qint64 today = m_stats.today();
    const QString count = compactCount(today);
    m_statusItem->setToolTipText(AppLanguage::isChinese() ? QStringLiteral("今日按键 %1").arg(count)
                                 : today == 1             ? QStringLiteral("1 key today")
                                              : QStringLiteral("%1 keys today").arg(count));
}

void AppDelegate::bounceStatusIcon() {
    if (m_isBouncing || m_settings.isPaused() || m_services.reduceMotion() || !m_statusItem ||
        !m_statusItem->hasButton()) {
        return;
    }
    m_isBouncing = true;
    m_statusItem->hop(kHopSeconds);
    m_services.scheduler().after(kHopSeconds, this, [this] { m_isBouncing = false; });
}

QList<StatusMenuEntry> AppDelegate::statusMenuEntries() {
    using AppLanguage::text;
    using Entry = StatusMenuEntry;
    QList<Entry> entries;
    // Each line has a key of its own: a desktop that keeps the menu sees Pause become Resume as
    // one line with a new text.
    entries.append(Entry::item(
        text("🎹 测试动画（点我）", "🎹 Test Animation"), [this] { testAnimation(); },
        QStringLiteral("test")));
    if (m_keyboardMonitor && m_services.isKeyboardMonitorRunning(*m_keyboardMonitor)) {
        entries.append(Entry::item(text("✅ 键盘访问：已授权", "✅ Keyboard Access: Allowed"), {},
                                   QStringLiteral("keyboardAccess")));
    } else {
        entries.append(Entry::item(
            text("❌ 键盘访问：未授权（点击授权）",
                 "❌ Keyboard Access: Not Allowed (Click to Allow)"),
            [this] { requestKeyboardAccess(); }, QStringLiteral("keyboardAccess")));
    }
    entries.append(Entry::makeSeparator());
    entries.append(Entry::item(
        m_settings.isPaused() ? text("▶️ 恢复动画", "▶️ Resume Animation")
                              : text("⏸ 暂停动画", "⏸ Pause Animation"),
        [this] { togglePause(); }, QStringLiteral("pause")));
    Entry login = Entry::item(
        text("登录时启动", "Launch at Login"), [this] { toggleLaunchAtLogin(); },
        QStringLiteral("launchAtLogin"));
    login.checkable = true;
    login.checked = m_services.launchAtLoginEnabled();
    entries.append(login);
    entries.append(Entry::makeSeparator());
    entries.append(Entry::item(
        text("💬 复制推荐文案发给朋友", "💬 Copy a recommendation for a friend"),
        [this] { copyShareTextFromMenu(); }, QStringLiteral("copyRecommendation")));
    entries.append(Entry::item(
        text("📤 分享今日打字…", "📤 Share Today's Typing…"), [this] { shareFromMenu(); },
        QStringLiteral("share")));
    entries.append(Entry::makeSeparator());
    Entry quit = Entry::item(
        text("退出 Clackwave", "Quit Clackwave"), [this] { m_services.quitApplication(); },
        QStringLiteral("quit"));
    quit.shortcut = QStringLiteral("q");
    entries.append(quit);
    return entries;
}

void AppDelegate::showStatusMenu() {
    if (!m_statusItem) {
        return;
    }
    m_statusItem->popUpMenu(statusMenuEntries());
}

void AppDelegate::testAnimation() {
    const AnimationStyle style = m_settings.activeStyle();
    for (int i = 0; i < 8; ++i) {
        simulatedPress(0.08 * i, m_services.randomUniform(0.2, 0.8), style);
    }
}

void AppDelegate::requestKeyboardAccess() {
    if (m_keyboardMonitor) {
        m_services.requestKeyboardAccess(*m_keyboardMonitor);
    }
}

void AppDelegate::togglePause() {
    m_settings.setIsPaused(!m_settings.isPaused());
    m_settings.save();
}

void AppDelegate::toggleLaunchAtLogin() {
    m_services.setLaunchAtLoginEnabled(!m_services.launchAtLoginEnabled());
}

void AppDelegate::copyShareText() {
    m_services.copyTextToClipboard(ShareText::compose(m_stats.today(), m_clock));
}

void AppDelegate::copyShareTextFromMenu() {
    copyShareText();
}

void AppDelegate::shareFromMenu() {
    if (m_settingsPanel) {
        m_settingsPanel->closePanel();
    }
    m_services.showShareWindow(m_stats, m_settings);
}
