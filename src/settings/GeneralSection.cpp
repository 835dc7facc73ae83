#include "settings/GeneralSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "base/Localization.h"
#include "model/AppSettings.h"
#include "settings/PanelStyle.h"
#include "settings/SettingsView.h"
#include "settings/ToggleSwitch.h"

namespace {

ToggleSwitch* addSwitchRow(QVBoxLayout* column, QWidget* parent, const QString& objectName,
                           const QString& title, const QString& subtitle) {
    using namespace PanelStyle;
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    texts->addWidget(PanelStyle::label(title, PanelStyle::font(12), primary(), parent));
    texts->addWidget(PanelStyle::label(subtitle, PanelStyle::font(9), tertiary(), parent));
    row->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(parent);
    toggle->setObjectName(objectName);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return toggle;
}

}  // namespace

GeneralSection::GeneralSection(SettingsView& view, QWidget* parent)
    : QWidget(parent), m_view(view) {
    using namespace PanelStyle;
    setObjectName(QStringLiteral("generalSection"));
    AppSettings& settings = view.settings();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(sectionTitle("通用", "General", this));

    m_launchAtLogin = addSwitchRow(
        column, this, QStringLiteral("launchAtLoginSwitch"),
        AppLanguage::text("登录时启动", "Launch at Login"),
        AppLanguage::text("开机后自动出现在托盘", "Appears in the tray after startup"));
    m_showCount = addSwitchRow(
        column, this, QStringLiteral("showCountSwitch"),
        AppLanguage::text("托盘显示今日打字数", "Show today's count in tray"),
        AppLanguage::text("只计次数，不记录任何内容", "Counts only — never records content"));
    m_hideInFullScreen = addSwitchRow(
        column, this, QStringLiteral("hideInFullScreenSwitch"),
        AppLanguage::text("全屏时隐藏动画", "Hide in full screen"),
        AppLanguage::text("看视频、演示时更清爽", "Cleaner for videos and presentations"));

    auto* tip = new QVBoxLayout();
    tip->setSpacing(3);
    tip->setContentsMargins(0, 2, 0, 0);
    auto* tipTitle = new QHBoxLayout();
    tipTitle->setSpacing(4);
    tipTitle->addWidget(new SymbolView(QStringLiteral("keyboard"), 10, secondary(), this));
    tipTitle->addWidget(
        PanelStyle::label(AppLanguage::text("找不到图标？按 Alt+Super+H 唤出本面板",
                                            "Can't find the icon? Press Alt+Super+H"),
                          PanelStyle::font(10, QFont::Medium), secondary(), this));
    tipTitle->addStretch(1);
    tip->addLayout(tipTitle);
    auto* tipText = PanelStyle::label(
        AppLanguage::text(
            "GNOME 要装 AppIndicator 扩展才显示托盘图标。没有图标时，快捷键总能打开本面板。",
            "GNOME shows tray icons only with the AppIndicator extension. The shortcut "
            "always opens this panel."),
        PanelStyle::font(9), tertiary(), this);
    tipText->setWordWrap(true);
    tip->addWidget(tipText);
    column->addLayout(tip);

    m_showPanel = addSwitchRow(
        column, this, QStringLiteral("showPanelSwitch"),
        AppLanguage::text("打开时显示本面板", "Show this panel on launch"),
        AppLanguage::text("关掉后只留托盘图标，开机自启更清爽", "Off keeps only the tray icon"));

    connect(m_launchAtLogin, &ToggleSwitch::clicked, this, [this](bool on) {
        const PanelServices& services = m_view.services();
        if (services.setLaunchAtLogin) {
            services.setLaunchAtLogin(on);
        }
        // Show what the system did, not what was asked.
        refreshLaunchAtLogin();
    });
    connect(m_showCount, &ToggleSwitch::clicked, this, [&settings](bool on) {
        settings.setShowStatsInMenuBar(on);
        settings.save();
    });
    connect(m_hideInFullScreen, &ToggleSwitch::clicked, this, [&settings](bool on) {
        settings.setHideInFullScreen(on);
        settings.save();
    });
    connect(m_showPanel, &ToggleSwitch::clicked, this, [&settings](bool on) {
        settings.setShowPanelOnLaunch(on);
        settings.save();
    });
    connect(&settings, &AppSettings::showStatsInMenuBarChanged, this,
            &GeneralSection::refreshStored);
    connect(&settings, &AppSettings::hideInFullScreenChanged, this, &GeneralSection::refreshStored);
    connect(&settings, &AppSettings::showPanelOnLaunchChanged, this,
            &GeneralSection::refreshStored);
    m_launchAtLogin->setChecked(view.launchAtLogin());
    refreshStored();
}

void GeneralSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshLaunchAtLogin();
}

void GeneralSection::refreshLaunchAtLogin() {
    const PanelServices& services = m_view.services();
    m_view.setLaunchAtLogin(services.isLaunchAtLoginEnabled && services.isLaunchAtLoginEnabled());
    m_launchAtLogin->setChecked(m_view.launchAtLogin());
}

void GeneralSection::refreshStored() {
    const AppSettings& settings = m_view.settings();
    m_showCount->setChecked(settings.showStatsInMenuBar());
    m_hideInFullScreen->setChecked(settings.hideInFullScreen());
    m_showPanel->setChecked(settings.showPanelOnLaunch());
}
