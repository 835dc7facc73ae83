// The settings panel's host: building it afresh, anchoring it, releasing it, and opening it once
// for every newly offered update.
#include <QLocale>
#include <QPointer>
#include <algorithm>

#include "app/AppDelegate.h"
#include "base/Localization.h"
#include "platform/desktop/FrontWindowWatcher.h"
#include "platform/shell/PanelHost.h"
#include "platform/shell/StatusItemHost.h"
#include "platform/shell/TrayEnd.h"

QSize AppDelegate::settingsPanelSize(std::optional<QRect> mainVisibleFrame) {
    if (!mainVisibleFrame) {
        return {480, 640};
    }
    return {480, qMin(qMax(mainVisibleFrame->height() - 160, 460), 640)};
}

QList<KeyboardPreset> AppDelegate::keyboardPresets() {
    return KeyboardPreset::defaults();
}

void AppDelegate::showSettingsPanel() {
    if (m_settingsPanel && m_settingsPanel->isShown()) {
        m_settingsPanel->closePanel();
    }
    std::optional<QRect> visible;
    if (const auto main = m_services.screens().mainScreen()) {
        visible = main->visibleFrame;
    }
    const QSize size = settingsPanelSize(visible);
    if (!m_keyboardMonitor) {
        return;
    }

    PanelContents contents;
    contents.settings = &m_settings;
    contents.keyboardMonitor = m_keyboardMonitor.get();
    contents.stats = &m_stats;
    QPointer<AppDelegate> self(this);
    contents.onShare = [self] {
        if (!self) {
            return;
        }
        if (self->m_settingsPanel) {
            self->m_settingsPanel->closePanel();
        }
        self->m_services.showShareWindow(self->m_stats, self->m_settings);
    };
    contents.presets = keyboardPresets();

    // A panel still closing is let go before its successor takes the field.
    if (m_settingsPanel) {
        panelDidClose();
    }
    m_settingsPanel = m_services.makePanelWindow(contents, size);
    if (!m_settingsPanel) {
        return;
    }
    PanelHost* panel = m_settingsPanel.get();
    connect(panel, &PanelHost::didClose, this, [this, panel] {
        if (m_settingsPanel.get() == panel) {
            panelDidClose();
        }
    });

    std::optional<QRect> button =
        (m_statusItem && m_statusItem->hasButton()) ? m_statusItem->buttonGeometry() : std::nullopt;
    // A single point is where a D-Bus host says it was clicked; some (waybar) say where in
    // the icon, which names no place on the screen.
    if (button && button->size() == QSize(1, 1) && !isOnDesktopPanel(button->topLeft())) {
        button.reset();
    }
    if (button && button->width() > 0) {
        // A right click on the status item shows its menu over the open panel.
        panel->setStatusItemArea(*button);
        connect(panel, &PanelHost::statusItemRightClicked, this, &AppDelegate::showStatusMenu);
        panel->showRelativeTo(*button);
    } else if (const std::optional<QRect> trayEnd = trayEndAnchor()) {
        panel->showRelativeTo(*trayEnd);
    } else {
        panel->showRelativeTo(fallbackAnchor());
    }
}

bool AppDelegate::isOnDesktopPanel(QPoint point) const {
    const QList<DesktopDock> docks = m_services.frontWindows().docks();
    const QList<DesktopScreen> screens = m_services.screens().screens();
    return std::any_of(screens.begin(), screens.end(), [&](const DesktopScreen& screen) {
        return TrayEnd::onPanel(point, docks, screen.frame, screen.visibleFrame);
    });
}

// Without a click to go by, the panel stands where the tray most likely is: the end of the
// main screen's panel nearest a corner.
std::optional<QRect> AppDelegate::trayEndAnchor() const {
    const std::optional<DesktopScreen> main = m_services.screens().mainScreen();
    if (!main) {
        return std::nullopt;
    }
    const QList<QRect> panels =
        TrayEnd::panels(m_services.frontWindows().docks(), main->frame, main->visibleFrame);
    return TrayEnd::anchor(panels, main->frame, QLocale().textDirection() == Qt::RightToLeft);
}

// The panel's anchor when the tray cannot give one: the bottom-left corner of the main
// screen's visible area, where the invisible anchor window of a menu-bar desktop would put it.
QRect AppDelegate::fallbackAnchor() {
    QRect rect(0, 0, 1200, 800);
    if (const auto main = m_services.screens().mainScreen()) {
        rect = main->visibleFrame;
    } else if (const auto screens = m_services.screens().screens(); !screens.isEmpty()) {
        rect = screens.first().visibleFrame;
    }
    m_fallbackAnchor = rect;
    return {rect.left(), rect.bottom() + 1, 0, 0};
}

void AppDelegate::panelDidClose() {
    if (!m_settingsPanel) {
        return;
    }
    m_settingsPanel->releaseContent();
    // The host may be in the middle of announcing its close; it goes once that is over.
    PanelHost* closing = m_settingsPanel.release();
    closing->disconnect(this);
    closing->deleteLater();
}

void AppDelegate::announceUpdateIfNeeded() {
    const std::optional<QString> version = m_services.availableUpdateVersion();
    if (!version) {
        return;
    }
    if (m_store.string(QString::fromLatin1(kPromptedUpdateKey)) == *version) {
        return;
    }
    m_store.setString(QString::fromLatin1(kPromptedUpdateKey), *version);
    if (!m_settingsPanel || !m_settingsPanel->isShown()) {
        showSettingsPanel();
    }
}
