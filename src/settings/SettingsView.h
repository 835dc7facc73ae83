#pragma once

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "model/KeyboardPreset.h"
#include "settings/PanelServices.h"

class AppSettings;
class TypingStats;
class ThemeStore;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class SymbolView;
class ToggleSwitch;

// The settings panel: header with the pause switch, four tabs, the permission banner while key
// capture is not running, the scrolled page of the selected tab and the Quit footer. It is built
// afresh at every opening, so its view state (tab, copied feedback, ...) starts over each time.
class ArrowKeyGroup;
class KeyboardFocusRing;

class SettingsView : public QWidget {
    Q_OBJECT

  public:
    enum class Tab { look, sound, hotkeys, settings };
    static constexpr std::array<Tab, 4> allTabs = {Tab::look, Tab::sound, Tab::hotkeys,
                                                   Tab::settings};

    using Preset = KeyboardPreset;

    struct Inputs {
        AppSettings& settings;
        // Whether key capture runs when the panel opens; later changes come through
        // setKeyCaptureRunning().
        bool keyCaptureRunning = true;
        TypingStats* stats = nullptr;
        std::function<void()> onShare;
        ThemeStore* themeStore = nullptr;  // null: the settings' catalogue
        QList<Preset> presets;
        // Left empty, the panel reaches nothing outside its settings.
        PanelServices services = {};
    };

    explicit SettingsView(Inputs inputs, QWidget* parent = nullptr);
    ~SettingsView() override;

    static QString rawValue(Tab tab);
    static std::optional<Tab> tabFromRawValue(const QString& raw);
    static QString title(Tab tab);
    static QString icon(Tab tab);
    // The tab named by CLACKWAVE_TAB, read at each call.
    static std::optional<Tab> initialTab();
    // The scrolling area's maximum height for a main screen's visible height (none: no screen).
    static int maxScrollHeight(std::optional<double> visibleHeight);
    // The four presets the app hands to the panel, sub-captions in the current language.
    static QList<Preset> defaultPresets();

    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    void setKeyCaptureRunning(bool running);

    AppSettings& settings() const { return m_settings; }
    TypingStats* stats() const { return m_stats; }
    ThemeStore& themeStore() const { return *m_themeStore; }
    const PanelServices& services() const { return m_services; }
    const QList<Preset>& presets() const { return m_presets; }
    const std::function<void()>& onShare() const { return m_onShare; }
    QWidget* currentPage() const { return m_page; }

    // The share section's feedback: the text last copied, and whether it is being shown.
    std::optional<QString> copiedText() const { return m_copiedText; }
    bool showCopied() const { return m_showCopied; }
    void setCopied(const QString& text);
    void setShowCopied(bool show);

    // The login-item state as the general section last read it.
    bool launchAtLogin() const { return m_launchAtLogin; }
    void setLaunchAtLogin(bool enabled) { m_launchAtLogin = enabled; }

    // Shows which control Tab moved the keyboard focus to.
    KeyboardFocusRing* focusRing() const { return m_focusRing; }
    // The controls Tab visits, in reading order: header, tab bar, banner, page, footer.
    QList<QWidget*> keyboardOrder() const;

  signals:
    // The banner's Allow button: the owner asks the keyboard monitor for the permission.
    void permissionRequested();
    void tabChanged();
    void copiedChanged();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QWidget* buildHeader();
    QWidget* buildTabBar();
    QWidget* buildBanner();
    QWidget* buildFooter();
    QWidget* buildPage(Tab tab);
    void refreshHeader();
    void refreshTabBar();
    void fitPageMargins();
    void stepTab(int step);
    void revealFocused(QWidget* widget);

    AppSettings& m_settings;
    TypingStats* m_stats;
    ThemeStore* m_themeStore;
    std::function<void()> m_onShare;
    QList<Preset> m_presets;
    PanelServices m_services;

    Tab m_tab = Tab::look;
    bool m_didApplyInitialTab = false;
    bool m_keyCaptureRunning = true;
    bool m_launchAtLogin = false;
    std::optional<QString> m_copiedText;
    bool m_showCopied = false;

    QLabel* m_statusLine = nullptr;
    ToggleSwitch* m_pauseSwitch = nullptr;
    QList<QWidget*> m_tabButtons;
    ArrowKeyGroup* m_tabKeys = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_footer = nullptr;
    QWidget* m_banner = nullptr;
    QScrollArea* m_scroll = nullptr;
    KeyboardFocusRing* m_focusRing = nullptr;
    QPointer<QWidget> m_page;
    QMargins m_pageMargins;
    QMetaObject::Connection
        m_focusFollower;  // the page's own, before the scroll bar takes its share
};
