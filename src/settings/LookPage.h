#pragma once

#include <QList>
#include <QWidget>

class ArrowKeyGroup;
class SettingsView;
class PositionCard;
class StyleCard;
class ThemeCard;
class SliderRow;
class QGridLayout;

// The first page: the statistics card (when there are statistics), then the screen edge, the
// animation style, the colour theme and the height and glow sliders. Every click writes the shared
// settings and saves them at once.
class LookPage : public QWidget {
    Q_OBJECT

  public:
    explicit LookPage(SettingsView& view, QWidget* parent = nullptr);

    const QList<PositionCard*>& positionCards() const { return m_positionCards; }
    const QList<StyleCard*>& styleCards() const { return m_styleCards; }
    const QList<ThemeCard*>& themeCards() const { return m_themeCards; }
    SliderRow* heightRow() const { return m_heightRow; }
    SliderRow* glowRow() const { return m_glowRow; }

  private:
    QWidget* buildPositionSection();
    QWidget* buildStyleSection();
    QWidget* buildThemeSection();
    QWidget* buildIntensitySection();
    void rebuildThemeGrid();
    void refreshSelection();

    SettingsView& m_view;
    QList<PositionCard*> m_positionCards;
    QList<StyleCard*> m_styleCards;
    QList<ThemeCard*> m_themeCards;
    QGridLayout* m_themeGrid = nullptr;
    QWidget* m_themeGridHost = nullptr;
    ArrowKeyGroup* m_themeKeys = nullptr;
    SliderRow* m_heightRow = nullptr;
    SliderRow* m_glowRow = nullptr;
};
