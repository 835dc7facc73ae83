#pragma once

#include <QList>
#include <QObject>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

#include "hotkeys/HotKeyAction.h"
#include "hotkeys/HotKeyBinding.h"

class HotKeyManager;
class KeyboardLayout;
class PanelButton;
class QLabel;

// Catches every key press of the application while it exists and turns it into a binding:
// Return and keypad Enter commit, Escape cancels, modifier keys alone are swallowed, and any
// other key with the modifiers held is captured. Nothing reaches the panel's widgets meanwhile.
class KeyRecorder : public QObject {
    Q_OBJECT

  public:
    KeyRecorder(std::function<void(HotKeyBinding)> onCapture, std::function<void()> onCommit,
                std::function<void()> onCancel, QObject* parent = nullptr);
    ~KeyRecorder() override;

    // What a key press with this virtual key code and these modifiers does; true when swallowed.
    bool handleKey(int virtualKeyCode, Qt::KeyboardModifiers modifiers);
    static quint32 storedMask(Qt::KeyboardModifiers modifiers);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(HotKeyBinding)> m_onCapture;
    std::function<void()> m_onCommit;
    std::function<void()> m_onCancel;
};

// The shortcuts page: one row per action with its key field and remove button, the recording
// and conflict lines, and "Reset all".
class HotKeySettingsPage : public QWidget {
    Q_OBJECT

  public:
    // Keys are named as `layout` prints them; both must outlive the page.
    HotKeySettingsPage(HotKeyManager& manager, KeyboardLayout& layout, QWidget* parent = nullptr);

    std::optional<HotKeyAction> recording() const { return m_recording; }
    std::optional<HotKeyBinding> draft() const { return m_draft; }
    KeyRecorder* recorder() const { return m_recorder; }

    PanelButton* keyField(HotKeyAction action) const { return m_keyFields.at(action); }
    PanelButton* removeButton(HotKeyAction action) const { return m_removeButtons.at(action); }
    PanelButton* resetButton() const { return m_resetButton; }
    QLabel* recordingLine() const { return m_recordingLine; }
    QLabel* conflictLine() const { return m_conflictLine; }

    // The key field was clicked.
    void toggleRecording(HotKeyAction action);
    void commit();
    void cancel();

  private:
    QWidget* row(HotKeyAction action, QWidget* parent);
    void setRecording(std::optional<HotKeyAction> action);
    void refresh();

    HotKeyManager& m_manager;
    KeyboardLayout& m_layout;
    std::optional<HotKeyAction> m_recording;
    std::optional<HotKeyBinding> m_draft;
    KeyRecorder* m_recorder = nullptr;
    std::map<HotKeyAction, PanelButton*> m_keyFields;
    std::map<HotKeyAction, PanelButton*> m_removeButtons;
    PanelButton* m_resetButton = nullptr;
    QLabel* m_recordingLine = nullptr;
    QLabel* m_conflictLine = nullptr;
};
