#include "settings/KeyboardAlignSection.h"

// Options structs are filled by name; the fields left out keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "base/Localization.h"
#include "model/AppSettings.h"
#include "settings/ArrowKeyGroup.h"
#include "settings/PanelControl.h"
#include "settings/PanelStyle.h"
#include "settings/PanelWidgets.h"
#include "settings/SettingsView.h"
#include "settings/SliderRow.h"

namespace {

// A preset: the model name over its caption, highlighted while the mapping matches it.
class PresetButton : public PanelControl {
  public:
    PresetButton(const SettingsView::Preset& preset, QWidget* parent)
        : PanelControl(parent), m_preset(preset) {
        setText(preset.label);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(6 + 11 + 2 + 10 + 6);
    }
    const SettingsView::Preset& preset() const { return m_preset; }
    // The row is rounded; the outer presets round their highlight with it.
    void setEnds(bool first, bool last) {
        m_first = first;
        m_last = last;
    }
    void setActive(bool active) {
        setProperty("active", active);
        if (m_active != active) {
            m_active = active;
            update();
        }
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Under the pointer a preset gets half the highlight of an active one.
        if (m_active || isHovered()) {
            const double r = 6;
            QPainterPath shape;
            shape.addRect(QRectF(rect()));
            QPainterPath rounded = PanelStyle::continuousRoundedRect(
                QRectF(rect()).adjusted(m_first ? 0 : -2 * r, 0, m_last ? 0 : 2 * r, 0), r);
            painter.fillPath(shape.intersected(rounded),
                             m_active && isHovered()
                                 ? PanelStyle::hoverFill(PanelStyle::white(0.12))
                             : m_active ? PanelStyle::white(0.12)
                                        : PanelStyle::white(0.06));
        }
        painter.setFont(PanelStyle::font(9, QFont::Medium));
        painter.setPen(PanelStyle::secondary());
        painter.drawText(QRectF(0, 6, width(), 11), Qt::AlignCenter, m_preset.label);
        painter.setFont(PanelStyle::font(8));
        painter.setPen(PanelStyle::tertiary());
        painter.drawText(QRectF(0, 6 + 11 + 2, width(), 10), Qt::AlignCenter, m_preset.sub);
    }

  private:
    SettingsView::Preset m_preset;
    bool m_active = false;
    bool m_first = false;
    bool m_last = false;
};

class Divider : public QWidget {
  public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedSize(1, 24); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), PanelStyle::white(0.3 * 0.35));
    }
};

}  // namespace

KeyboardAlignPreview::KeyboardAlignPreview(QWidget* parent) : QWidget(parent) {
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KeyboardAlignPreview::setMapping(double kbLeft, double kbWidth) {
    m_kbLeft = kbLeft;
    m_kbWidth = kbWidth;
    update();
}

KeyboardAlignPreview::Geometry KeyboardAlignPreview::geometry(double kbLeft, double kbWidth,
                                                              double stripWidth) {
    Geometry g;
    // A negative left edge, or one that is not a number, counts as 0.
    g.left = (std::isnan(kbLeft) ? 0.0 : std::max(kbLeft, 0.0)) * stripWidth;
    g.span = std::min(kbWidth, 1.0) * stripWidth;
    g.right = g.left + g.span;
    g.q = g.left + 0.11 * g.span;
    g.space = g.left + 0.5 * g.span;
    g.p = g.left + 0.65 * g.span;
    g.leftMask = g.left > 0;
    g.rightMask = stripWidth > g.right;
    return g;
}

void KeyboardAlignPreview::paintEvent(QPaintEvent*) {
    using namespace PanelStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    painter.setClipPath(continuousRoundedRect(QRectF(rect()), 6));
    painter.fillRect(rect(), black(0.45));
    painter.fillRect(rect(), white(0.05));

    const Geometry g = geometry(m_kbLeft, m_kbWidth, w);
    const QRectF band(g.left, 0, std::max(g.span, 0.0), h);
    QLinearGradient fill(band.topLeft(), band.topRight());
    fill.setColorAt(0, withOpacity(cyan(), 0.4));
    fill.setColorAt(1, withOpacity(purple(), 0.35));
    painter.fillRect(band, fill);
    if (g.leftMask) {
        painter.fillRect(QRectF(0, 0, g.left, h), black(0.35));
    }
    if (g.rightMask) {
        painter.fillRect(QRectF(g.right, 0, w - g.right, h), black(0.35));
    }

    const auto marker = [&](const QString& text, double x, const QColor& color) {
        const QFont markerFont = PanelStyle::font(7, QFont::Bold);
        const QFontMetricsF metrics(markerFont);
        const double barHeight = 0.45 * h;
        const double textHeight = metrics.height();
        const double top = h - barHeight - textHeight;
        // The marker's box starts at x − 5 and is as wide as its label; the bar is centred.
        const double center = x - 5 + metrics.horizontalAdvance(text) / 2.0;
        painter.setFont(markerFont);
        painter.setPen(withOpacity(color, 0.9));
        painter.drawText(QRectF(center - 10, top, 20, textHeight), Qt::AlignCenter, text);
        painter.fillRect(QRectF(center - 0.5, h - barHeight, 1, barHeight),
                         withOpacity(color, 0.7));
    };
    marker(QStringLiteral("Q"), g.q, cyan());
    marker(QString(QChar(0x2423)), g.space, Qt::white);
    marker(QStringLiteral("P"), g.p, purple());
}

QString KeyboardAlignSection::widthText(double value) {
    return SliderRow::percentText(value);
}

QString KeyboardAlignSection::offsetText(double value) {
    if (value == 0) {
        return AppLanguage::text("居中", "Center");
    }
    const QString magnitude = SliderRow::percentText(std::abs(value));
    // Less than a whole percent either way reads 0%, without a sign: never "-0%".
    if (magnitude == QLatin1String("0%")) {
        return magnitude;
    }
    return (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) + magnitude;
}

bool KeyboardAlignSection::isPresetActive(double width, double offset, double presetWidth,
                                          double presetOffset) {
    return std::abs(width - presetWidth) < 0.003 && std::abs(offset - presetOffset) < 0.003;
}

KeyboardAlignSection::KeyboardAlignSection(SettingsView& view, QWidget* parent)
    : QWidget(parent), m_view(view) {
    using namespace PanelStyle;
    setObjectName(QStringLiteral("keyboardAlignSection"));
    AppSettings& settings = view.settings();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(sectionTitle("键盘对齐", "Keyboard Alignment", this));

    m_preview = new KeyboardAlignPreview(this);
    column->addWidget(m_preview);

    const auto cyanTint = [](double) { return PanelStyle::cyan(); };
    m_widthRow = new SliderRow({.icon = QStringLiteral("arrow.left.and.right"),
                                .label = AppLanguage::text("键盘宽度", "Keyboard Width"),
                                .minimum = 0.6,
                                .maximum = 1.0,
                                .step = 0.005,
                                .leftLabel = AppLanguage::text("窄", "\u2212"),
                                .rightLabel = AppLanguage::text("宽", "+"),
                                .read = [&settings] { return settings.keyboardWidth(); },
                                .write = [&settings](double v) { settings.setKeyboardWidth(v); },
                                .onChange = [&settings] { settings.save(); },
                                .format = &KeyboardAlignSection::widthText,
                                .tint = cyanTint,
                                .captionWidth = 14,
                                .captionPointSize = 10},
                               this);
    m_widthRow->setObjectName(QStringLiteral("widthRow"));
    m_widthRow->slider()->setObjectName(QStringLiteral("widthSlider"));
    column->addWidget(m_widthRow);
    m_offsetRow = new SliderRow({.icon = QStringLiteral("arrow.left.arrow.right"),
                                 .label = AppLanguage::text("水平偏移", "Horizontal Offset"),
                                 .minimum = -0.15,
                                 .maximum = 0.15,
                                 .step = 0.005,
                                 .leftLabel = QStringLiteral("←"),
                                 .rightLabel = QStringLiteral("→"),
                                 .read = [&settings] { return settings.keyboardOffset(); },
                                 .write = [&settings](double v) { settings.setKeyboardOffset(v); },
                                 .onChange = [&settings] { settings.save(); },
                                 .format = &KeyboardAlignSection::offsetText,
                                 .tint = cyanTint,
                                 .captionWidth = 14,
                                 .captionPointSize = 10},
                                this);
    m_offsetRow->setObjectName(QStringLiteral("offsetRow"));
    m_offsetRow->slider()->setObjectName(QStringLiteral("offsetSlider"));
    column->addWidget(m_offsetRow);

    auto* presets = new QVBoxLayout();
    presets->setSpacing(4);
    presets->addWidget(PanelStyle::label(AppLanguage::text("尺寸快速预设", "Laptop Presets"),
                                         PanelStyle::font(10, QFont::Medium), secondary(), this));
    // A faint edged strip, with dividers between the presets.
    auto* row = new RoundedCard({.cornerRadius = 6,
                                 .fill = PanelStyle::white(0.06),
                                 .edge = PanelStyle::white(0.1),
                                 .edgeWidth = 1,
                                 .edgeCentred = true,
                                 .inset = 0.5},
                                this);
    row->setObjectName(QStringLiteral("presetRow"));
    row->setMinimumHeight(6 + 11 + 2 + 10 + 6);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    const QList<SettingsView::Preset>& list = view.presets();
    auto* keys = new ArrowKeyGroup(static_cast<int>(std::max<qsizetype>(1, list.size())),
                                   ArrowKeyGroup::Moving::focusOnly, row);
    for (const SettingsView::Preset& preset : list) {
        auto* button = new PresetButton(preset, row);
        button->setObjectName(QStringLiteral("preset-") + QString::number(m_presetButtons.size()));
        keys->append(button);
        button->setEnds(m_presetButtons.isEmpty(), &preset == &list.last());
        connect(button, &QAbstractButton::clicked, this, [&settings, preset] {
            settings.setKeyboardWidth(preset.width);
            settings.setKeyboardOffset(preset.offset);
            settings.save();
        });
        m_presetButtons.append(button);
        rowLayout->addWidget(button, 1);
        if (preset.label != list.last().label) {
            rowLayout->addWidget(new Divider(row), 0, Qt::AlignVCenter);
        }
    }
    presets->addWidget(row);
    column->addLayout(presets);

    auto* resetRow = new QHBoxLayout();
    resetRow->addStretch(1);
    auto* reset = new PanelButton(
        AppLanguage::text("重置默认值", "Reset"),
        {.symbol = QStringLiteral("arrow.counterclockwise"), .pointSize = 10, .color = secondary()},
        this);
    reset->setObjectName(QStringLiteral("resetAlignmentButton"));
    connect(reset, &QAbstractButton::clicked, this, [&settings] {
        settings.setKeyboardWidth(0.85);
        settings.setKeyboardOffset(0);
        settings.save();
    });
    m_resetButton = reset;
    resetRow->addWidget(reset);
    column->addLayout(resetRow);

    connect(&settings, &AppSettings::keyboardWidthChanged, this, &KeyboardAlignSection::refresh);
    connect(&settings, &AppSettings::keyboardOffsetChanged, this, &KeyboardAlignSection::refresh);
    refresh();
}

void KeyboardAlignSection::refresh() {
    const AppSettings& settings = m_view.settings();
    const double width = settings.keyboardWidth();
    const double offset = settings.keyboardOffset();
    m_preview->setMapping((1.0 - width) * 0.5 + offset, width);
    m_widthRow->refresh();
    m_offsetRow->refresh();
    for (QAbstractButton* button : std::as_const(m_presetButtons)) {
        auto* preset = static_cast<PresetButton*>(button);
        preset->setActive(
            isPresetActive(width, offset, preset->preset().width, preset->preset().offset));
    }
}
