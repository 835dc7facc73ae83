#include "settings/SoundPage.h"

// Options structs are filled by name; the fields left out keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "base/Localization.h"
#include "model/AppSettings.h"
#include "settings/ArrowKeyGroup.h"
#include "settings/PanelControl.h"
#include "settings/PanelStyle.h"
#include "settings/SettingsView.h"
#include "settings/SliderRow.h"

namespace {

// One sound: its symbol over its name on a rounded tile.
class SoundChip : public PanelControl {
  public:
    SoundChip(SoundStyle style, QWidget* parent) : PanelControl(parent), m_style(style) {
        setObjectName(QStringLiteral("chip-") + rawValue(style));
        setText(displayName(style));
        setCheckable(false);
        setProperty("focusRingRadius", 7);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(8 + 16 + 4 + 13 + 8);
    }
    SoundStyle style() const { return m_style; }
    void setSelected(bool selected) {
        setProperty("selected", selected);
        if (m_selected != selected) {
            m_selected = selected;
            update();
        }
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
        const QPainterPath shape = PanelStyle::continuousRoundedRect(box, 7);
        const QColor fill = PanelStyle::white(m_selected ? 0.14 : 0.04);
        const QColor edge = PanelStyle::white(m_selected ? 0.6 : 0.1);
        painter.fillPath(shape, isHovered() ? PanelStyle::hoverFill(fill) : fill);
        painter.setPen(
            QPen(isHovered() ? PanelStyle::hoverFill(edge) : edge, m_selected ? 1.2 : 1.0));
        painter.drawPath(shape);
        const QColor color = m_selected ? PanelStyle::primary() : PanelStyle::secondary();
        SymbolView::paintSymbol(painter, QRectF(width() / 2.0 - 8, 8, 16, 16), symbolName(m_style),
                                color);
        // One line, shrinking to 70 % before it would be cut.
        QFont font = PanelStyle::font(10, m_selected ? QFont::DemiBold : QFont::Normal);
        const double available = width() - 4.0;
        for (double size = 10; size >= 7; size -= 0.5) {
            font.setPixelSize(static_cast<int>(size));
            if (QFontMetricsF(font).horizontalAdvance(text()) <= available) {
                break;
            }
        }
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(
            QRectF(2, 8 + 16 + 4, available, 13), Qt::AlignCenter,
            QFontMetrics(font).elidedText(text(), Qt::ElideRight, static_cast<int>(available)));
    }

  private:
    SoundStyle m_style;
    bool m_selected = false;
};

}  // namespace

QList<double> SoundPage::previewPositions(SoundStyle style) {
    if (static_cast<int>(style) >= static_cast<int>(SoundStyle::scale)) {
        return {0.15, 0.4, 0.65, 0.9};
    }
    return {0.5};
}

SoundPage::SoundPage(SettingsView& view, QWidget* parent) : QWidget(parent), m_view(view) {
    setObjectName(QStringLiteral("soundPage"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(22, 22, 22, 22);
    page->setSpacing(26);

    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("soundSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(PanelStyle::sectionTitle("打字音效", "Typing Sounds", section));

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto* keys = new ArrowKeyGroup(5, ArrowKeyGroup::Moving::focusOnly, section);
    int index = 0;
    for (SoundStyle style : SoundStyles::allCases) {
        auto* chip = new SoundChip(style, section);
        keys->append(chip);
        connect(chip, &QAbstractButton::clicked, this, [this, style] { tapChip(style); });
        m_chips.append(chip);
        grid->addWidget(chip, index / 5, index % 5);
        ++index;
    }
    for (int c = 0; c < 5; ++c) {
        grid->setColumnStretch(c, 1);
    }
    column->addLayout(grid);

    AppSettings& settings = view.settings();
    m_volumeRow =
        new SliderRow({.icon = QStringLiteral("speaker.wave.1"),
                       .label = AppLanguage::text("音量", "Volume"),
                       .minimum = 0.05,
                       .maximum = 1.0,
                       .step = 0.05,
                       .leftLabel = AppLanguage::text("轻", "Soft"),
                       .rightLabel = AppLanguage::text("响", "Loud"),
                       .read = [&settings] { return settings.soundVolume(); },
                       .write = [&settings](double v) { settings.setSoundVolume(v); },
                       .onChange =
                           [this, &settings] {
                               settings.save();
                               if (m_view.services().playSound) {
                                   m_view.services().playSound(settings.activeSound(), 0.5,
                                                               settings.soundVolume());
                               }
                           }},
                      section);
    m_volumeRow->setObjectName(QStringLiteral("volumeRow"));
    m_volumeRow->slider()->setObjectName(QStringLiteral("volumeSlider"));
    column->addWidget(m_volumeRow);
    page->addWidget(section);
    page->addStretch(1);

    connect(&settings, &AppSettings::soundStyleChanged, this, &SoundPage::refresh);
    connect(&settings, &AppSettings::soundVolumeChanged, this, [this] { m_volumeRow->refresh(); });
    refresh();
}

void SoundPage::tapChip(SoundStyle style) {
    m_view.settings().setSoundStyle(style);
    m_view.settings().save();
    previewSound(style);
}

void SoundPage::previewSound(SoundStyle style) {
    const PanelServices& services = m_view.services();
    if (!services.after || !services.playSound) {
        return;
    }
    // The notes outlive the page and the panel; they only need the settings, which live on.
    AppSettings* settings = &m_view.settings();
    const auto play = services.playSound;
    const QList<double> positions = previewPositions(style);
    for (int i = 0; i < positions.size(); ++i) {
        const double position = positions[i];
        services.after(i * kNoteSpacingSeconds, settings, [settings, play, style, position] {
            play(style, position, settings->soundVolume());
        });
    }
}

void SoundPage::refresh() {
    const AppSettings& settings = m_view.settings();
    for (QAbstractButton* chip : std::as_const(m_chips)) {
        auto* soundChip = static_cast<SoundChip*>(chip);
        soundChip->setSelected(soundChip->style() == settings.soundStyle());
    }
    m_volumeRow->setVisible(settings.activeSound() != SoundStyle::off);
}
