#pragma once

#include <QWidget>

class SettingsView;
class KeyboardAlignSection;
class ShareSection;
class GeneralSection;

// The last page: keyboard alignment, the recommendation text, the general switches and the
// version section.
class SettingsPage : public QWidget {
    Q_OBJECT

  public:
    explicit SettingsPage(SettingsView& view, QWidget* parent = nullptr);

    KeyboardAlignSection* keyboardAlignSection() const { return m_align; }
    ShareSection* shareSection() const { return m_share; }
    GeneralSection* generalSection() const { return m_general; }

  private:
    KeyboardAlignSection* m_align = nullptr;
    ShareSection* m_share = nullptr;
    GeneralSection* m_general = nullptr;
};
