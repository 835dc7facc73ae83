#include "settings/LookPage.h"

// Options structs are filled by name; the fields left out keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "base/Localization.h"
#include "model/AppSettings.h"
#include "model/ThemeStore.h"
#include "settings/ArrowKeyGroup.h"
#include "settings/PanelStyle.h"
#include "settings/SelectionCards.h"
#include "settings/SettingsView.h"
#include "settings/SliderRow.h"
#include "settings/StatsCard.h"

namespace {

// Cards keep a margin for their glow, so the gaps between them shrink by the same amount.
constexpr int kCardGap = 10 - 2 * SelectionCard::kGlowMargin;
constexpr int kCardRowGap = 10 - SelectionCard::kGlowMargin;

QVBoxLayout* sectionColumn(QWidget* section, int spacing, const char* zh, const char* en) {
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(PanelStyle::sectionTitle(zh, en, section));
    return column;
}

}  // namespace

LookPage::LookPage(SettingsView& view, QWidget* parent) : QWidget(parent), m_view(view) {
    setObjectName(QStringLiteral("lookPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 18);
    column->setSpacing(20);
    if (view.stats()) {
        column->addWidget(new StatsCard(*view.stats(), view.onShare(), this));
    }
    column->addWidget(buildPositionSection());
    column->addWidget(buildStyleSection());
    column->addWidget(buildThemeSection());
    column->addWidget(buildIntensitySection());
    column->addStretch(1);

    AppSettings& settings = view.settings();
    connect(&settings, &AppSettings::barPositionChanged, this, &LookPage::refreshSelection);
    connect(&settings, &AppSettings::animationStyleChanged, this, &LookPage::refreshSelection);
    connect(&settings, &AppSettings::themeChanged, this, &LookPage::refreshSelection);
    connect(&settings, &AppSettings::heightScaleChanged, this, [this] { m_heightRow->refresh(); });
    connect(&settings, &AppSettings::glowIntensityChanged, this, [this] { m_glowRow->refresh(); });
    connect(&view.themeStore(), &ThemeStore::remoteChanged, this, &LookPage::rebuildThemeGrid);
    refreshSelection();
}

QWidget* LookPage::buildPositionSection() {
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("positionSection"));
    auto* column = sectionColumn(section, 12 - SelectionCard::kGlowMargin, "显示位置", "Position");
    auto* row = new QHBoxLayout();
    row->setSpacing(8 - 2 * SelectionCard::kGlowMargin);
    auto* keys = new ArrowKeyGroup(static_cast<int>(BarPositions::allCases.size()),
                                   ArrowKeyGroup::Moving::focusOnly, section);
    for (BarPosition position : BarPositions::allCases) {
        auto* card = new PositionCard(position, section);
        card->setObjectName(QStringLiteral("position-") + rawValue(position));
        keys->append(card);
        card->onTap = [this, position] {
            m_view.settings().setBarPosition(position);
            m_view.settings().save();
        };
        m_positionCards.append(card);
        row->addWidget(card, 1);
    }
    column->addLayout(row);
    return section;
}

QWidget* LookPage::buildStyleSection() {
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("styleSection"));
    auto* column =
        sectionColumn(section, 12 - SelectionCard::kGlowMargin, "动画风格", "Animation Style");
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(kCardGap);
    grid->setVerticalSpacing(kCardRowGap);
    auto* keys = new ArrowKeyGroup(3, ArrowKeyGroup::Moving::focusOnly, section);
    int index = 0;
    for (AnimationStyle style : AnimationStyles::allCases) {
        auto* card = new StyleCard(style, m_view.settings().theme(),
                                   m_view.services().paintStyleSwatch, section);
        card->setObjectName(QStringLiteral("style-") + rawValue(style));
        keys->append(card);
        card->onTap = [this, style] {
            m_view.settings().setAnimationStyle(style);
            m_view.settings().save();
        };
        m_styleCards.append(card);
        grid->addWidget(card, index / 3, index % 3);
        ++index;
    }
    for (int c = 0; c < 3; ++c) {
        grid->setColumnStretch(c, 1);
    }
    column->addLayout(grid);
    return section;
}

QWidget* LookPage::buildThemeSection() {
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("themeSection"));
    auto* column = sectionColumn(section, 12 - SelectionCard::kGlowMargin, "视觉主题", "Theme");
    m_themeGridHost = new QWidget(section);
    m_themeGrid = new QGridLayout(m_themeGridHost);
    m_themeGrid->setContentsMargins(0, 0, 0, 0);
    m_themeGrid->setHorizontalSpacing(kCardGap);
    m_themeGrid->setVerticalSpacing(kCardRowGap);
    m_themeKeys = new ArrowKeyGroup(4, ArrowKeyGroup::Moving::focusOnly, section);
    for (int c = 0; c < 4; ++c) {
        m_themeGrid->setColumnStretch(c, 1);
    }
    column->addWidget(m_themeGridHost);
    rebuildThemeGrid();
    return section;
}

void LookPage::rebuildThemeGrid() {
    for (ThemeCard* card : std::as_const(m_themeCards)) {
        m_themeGrid->removeWidget(card);
        card->deleteLater();
    }
    m_themeCards.clear();
    QList<Theme> themes = Theme::builtIn();
    themes.append(m_view.themeStore().remote());
    int index = 0;
    for (const Theme& theme : std::as_const(themes)) {
        auto* card = new ThemeCard(theme, m_themeGridHost);
        card->setObjectName(QStringLiteral("theme-") + QString::number(index));
        card->onTap = [this, theme] {
            m_view.settings().setTheme(theme);
            m_view.settings().save();
        };
        m_themeCards.append(card);
        m_themeGrid->addWidget(card, index / 4, index % 4);
        ++index;
    }
    m_themeKeys->setMembers(QList<QWidget*>(m_themeCards.begin(), m_themeCards.end()));
    refreshSelection();
}

QWidget* LookPage::buildIntensitySection() {
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("intensitySection"));
    auto* column = sectionColumn(section, 16, "动画强度", "Intensity");
    AppSettings& settings = m_view.settings();
    m_heightRow = new SliderRow({.icon = QStringLiteral("arrow.up.and.down"),
                                 .label = AppLanguage::text("波形高度", "Height"),
                                 .minimum = 0.15,
                                 .maximum = 1.0,
                                 .step = 0.05,
                                 .leftLabel = AppLanguage::text("细微", "Subtle"),
                                 .rightLabel = AppLanguage::text("明显", "Bold"),
                                 .read = [&settings] { return settings.heightScale(); },
                                 .write = [&settings](double v) { settings.setHeightScale(v); },
                                 .onChange = [&settings] { settings.save(); }},
                                section);
    m_heightRow->setObjectName(QStringLiteral("heightRow"));
    m_heightRow->slider()->setObjectName(QStringLiteral("heightSlider"));
    m_glowRow = new SliderRow({.icon = QStringLiteral("sparkles"),
                               .label = AppLanguage::text("光晕强度", "Glow"),
                               .minimum = 0.0,
                               .maximum = 1.0,
                               .step = 0.05,
                               .leftLabel = AppLanguage::text("关闭", "Off"),
                               .rightLabel = AppLanguage::text("强烈", "Strong"),
                               .read = [&settings] { return settings.glowIntensity(); },
                               .write = [&settings](double v) { settings.setGlowIntensity(v); },
                               .onChange = [&settings] { settings.save(); }},
                              section);
    m_glowRow->setObjectName(QStringLiteral("glowRow"));
    m_glowRow->slider()->setObjectName(QStringLiteral("glowSlider"));
    column->addWidget(m_heightRow);
    column->addWidget(m_glowRow);
    return section;
}

void LookPage::refreshSelection() {
    const AppSettings& settings = m_view.settings();
    for (PositionCard* card : std::as_const(m_positionCards)) {
        card->setSelected(card->position() == settings.barPosition());
    }
    for (StyleCard* card : std::as_const(m_styleCards)) {
        card->setSelected(card->style() == settings.activeStyle());
        card->setTheme(settings.theme());
    }
    for (ThemeCard* card : std::as_const(m_themeCards)) {
        card->setSelected(card->theme() == settings.theme());
    }
}
