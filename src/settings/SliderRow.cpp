#include "settings/SliderRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "settings/PanelStyle.h"

QString SliderRow::percentText(double value) {
    // A value on the slider's grid is a whole or half percentage give or take the last bit; the
    // nudge keeps 0.9 from reading 89%.
    const double hundredfold = std::trunc(value * 100.0 + std::copysign(1e-9, value));
    // Only damaged stored values get here outside the integer range; show them as they are.
    if (!std::isfinite(hundredfold) ||
        std::abs(hundredfold) >= static_cast<double>(std::numeric_limits<qint64>::max())) {
        return QString::number(value * 100.0) + QStringLiteral("%");
    }
    return QString::number(static_cast<qint64>(hundredfold)) + QStringLiteral("%");
}

QColor SliderRow::hueTint(double value) {
    const double hue = std::fmod(std::max(0.0, value * 0.65), 1.0);
    return QColor::fromHsvF(static_cast<float>(hue), 0.8f, 0.9f, 1.0f);
}

SliderRow::SliderRow(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    using namespace PanelStyle;
    if (!m_options.format) {
        m_options.format = &SliderRow::percentText;
    }
    if (!m_options.tint) {
        m_options.tint = &SliderRow::hueTint;
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* header = new QHBoxLayout();
    header->setSpacing(6);
    auto* icon = new SymbolView(m_options.icon, 11, secondary(), this);
    icon->setFixedWidth(16);
    header->addWidget(icon);
    header->addWidget(PanelStyle::label(m_options.label, PanelStyle::font(12), primary(), this));
    header->addStretch(1);
    m_valueLabel = PanelStyle::label(QString(), PanelStyle::monospacedDigitFont(11, QFont::Medium),
                                     secondary(), this);
    m_valueLabel->setObjectName(QStringLiteral("sliderValueText"));
    header->addWidget(m_valueLabel);
    column->addLayout(header);

    auto* sliderRow = new QHBoxLayout();
    sliderRow->setSpacing(8);
    auto* left = PanelStyle::label(m_options.leftLabel,
                                   PanelStyle::font(m_options.captionPointSize), tertiary(), this);
    left->setFixedWidth(static_cast<int>(m_options.captionWidth));
    left->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_slider = new PanelSlider(m_options.minimum, m_options.maximum, m_options.step, this);
    m_slider->setTint(m_options.tint);
    auto* right = PanelStyle::label(m_options.rightLabel,
                                    PanelStyle::font(m_options.captionPointSize), tertiary(), this);
    right->setFixedWidth(static_cast<int>(m_options.captionWidth));
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sliderRow->addWidget(left);
    sliderRow->addWidget(m_slider, 1);
    sliderRow->addWidget(right);
    column->addLayout(sliderRow);

    connect(m_slider, &PanelSlider::valueEdited, this, [this](double value) {
        if (m_options.write) {
            m_options.write(value);
        }
        refresh();
    });
    connect(m_slider, &PanelSlider::editingChanged, this, [this](bool) {
        if (m_options.onChange) {
            m_options.onChange();
        }
    });
    refresh();
}

double SliderRow::onStep(double value, double step) {
    // Every range the panel uses starts on a multiple of its step, so the grid is anchored at 0.
    if (!(step > 0) || !std::isfinite(value)) {
        return value;
    }
    const double rounded = std::round(value / step) * step;
    return rounded == 0 ? 0.0 : rounded;  // never a negative zero
}

void SliderRow::refresh() {
    const double value = m_options.read ? m_options.read() : m_slider->value();
    m_slider->setValue(value);
    m_slider->update();
    m_valueLabel->setText(m_options.format(onStep(value, m_options.step)));
}

QString SliderRow::valueText() const {
    return m_valueLabel->text();
}
