#pragma once

#include <QWidget>

class SettingsView;
class ToggleSwitch;

// Four switches with their explanations and the tip on finding the tray icon. Launch at login
// mirrors the autostart entry; the other three are stored settings, saved on every change.
class GeneralSection : public QWidget {
    Q_OBJECT

  public:
    explicit GeneralSection(SettingsView& view, QWidget* parent = nullptr);

    ToggleSwitch* launchAtLoginSwitch() const { return m_launchAtLogin; }
    ToggleSwitch* showCountSwitch() const { return m_showCount; }
    ToggleSwitch* hideInFullScreenSwitch() const { return m_hideInFullScreen; }
    ToggleSwitch* showPanelSwitch() const { return m_showPanel; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refreshLaunchAtLogin();
    void refreshStored();

    SettingsView& m_view;
    ToggleSwitch* m_launchAtLogin = nullptr;
    ToggleSwitch* m_showCount = nullptr;
    ToggleSwitch* m_hideInFullScreen = nullptr;
    ToggleSwitch* m_showPanel = nullptr;
};
