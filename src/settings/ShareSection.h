#pragma once

#include <QWidget>

class SettingsView;
class QLabel;
class PanelButton;

// "Tell a friend": copies a recommendation with today's count and shows it under the button for
// 2.4 s.
class ShareSection : public QWidget {
    Q_OBJECT

  public:
    static constexpr double kShowCopiedSeconds = 2.4;

    explicit ShareSection(SettingsView& view, QWidget* parent = nullptr);

    QWidget* copyButton() const { return m_button; }
    QLabel* copiedLabel() const { return m_copiedLabel; }
    QString titleText() const;

  private:
    void copy();
    void refresh();

    SettingsView& m_view;
    QWidget* m_button = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    class SymbolView* m_symbol = nullptr;
    QLabel* m_copiedLabel = nullptr;
    QWidget* m_copiedBox = nullptr;
};
