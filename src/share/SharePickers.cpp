#include "share/SharePickers.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "model/AnimationStyle.h"
#include "platform/shell/Symbols.h"
#include "platform/shell/UiFonts.h"

namespace {

QColor white(double opacity) {
    QColor color(255, 255, 255);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QColor focusRing() {
    return QColor(100, 210, 255);
}

const char* const kKeyboardFocus = "pickerKeyboardFocus";

// The share window's background, which the strip's ends fade into.
QColor windowBackground(double opacity) {
    QColor color = QColor::fromRgbF(0.06f, 0.065f, 0.1f);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// Lies over the strip's visible part and fades whichever end has more beyond it.
class StripFade : public QWidget {
  public:
    StripFade(PickerStrip* strip, QWidget* parent) : QWidget(parent), m_strip(strip) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        constexpr double reach = 36;
        const double h = height();
        auto end = [&](bool left) {
            const double x0 = left ? 0 : width();
            const double x1 = left ? reach : width() - reach;
            QLinearGradient fade(QPointF(x0, 0), QPointF(x1, 0));
            fade.setColorAt(0, windowBackground(1));
            fade.setColorAt(0.45, windowBackground(0.85));
            fade.setColorAt(1, windowBackground(0));
            painter.fillRect(QRectF(std::min(x0, x1), 0, reach, h), fade);
            // A small chevron pointing the way the strip goes on.
            const double cx = left ? 7 : width() - 7;
            const double tip = left ? cx - 2.5 : cx + 2.5;
            const double back = left ? cx + 2.5 : cx - 2.5;
            QPainterPath chevron;
            chevron.moveTo(back, h / 2 - 5);
            chevron.lineTo(tip, h / 2);
            chevron.lineTo(back, h / 2 + 5);
            painter.setPen(QPen(white(0.6), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(chevron);
        };
        if (m_strip->hasMoreLeft()) {
            end(true);
        }
        if (m_strip->hasMoreRight()) {
            end(false);
        }
    }

  private:
    PickerStrip* m_strip;
};

}  // namespace

// ---- picker strip --------------------------------------------------------------------------

PickerStrip::PickerStrip(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("background: transparent;"));
    auto* strip = new QWidget;
    m_row = new QHBoxLayout(strip);
    m_row->setContentsMargins(0, 1, 0, 1);
    m_row->setSpacing(6);
    setWidget(strip);
    m_fade = new StripFade(this, viewport());
    m_fade->raise();
    auto refresh = [this] { m_fade->update(); };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_fade, refresh);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, m_fade, refresh);
}

void PickerStrip::addButton(QAbstractButton* button) {
    // Before the row's closing stretch, when it has one.
    int at = m_row->count();
    if (at > 0 && m_row->itemAt(at - 1)->spacerItem() != nullptr) {
        --at;
    }
    m_row->insertWidget(at, button);
    button->setFocusPolicy(Qt::StrongFocus);
    button->installEventFilter(this);
    m_fade->raise();
}

QList<QAbstractButton*> PickerStrip::buttons() const {
    QList<QAbstractButton*> result;
    for (int i = 0; i < m_row->count(); ++i) {
        if (auto* button = qobject_cast<QAbstractButton*>(m_row->itemAt(i)->widget())) {
            result.append(button);
        }
    }
    return result;
}

void PickerStrip::reveal(QWidget* button) {
    ensureWidgetVisible(button, 40, 0);
}

bool PickerStrip::hasMoreLeft() const {
    return horizontalScrollBar()->value() > horizontalScrollBar()->minimum();
}

bool PickerStrip::hasMoreRight() const {
    return horizontalScrollBar()->value() < horizontalScrollBar()->maximum();
}

bool PickerStrip::showsFocusRing(const QWidget* button) {
    return button->hasFocus() && button->property(kKeyboardFocus).toBool();
}

void PickerStrip::wheelEvent(QWheelEvent* event) {
    // The strip only goes sideways, so an ordinary (vertical) wheel moves it sideways too.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const bool usePixels = !pixels.isNull();
    const QPoint delta = usePixels ? pixels : angle;
    const int along = std::abs(delta.y()) > std::abs(delta.x()) ? delta.y() : delta.x();
    const int step = usePixels ? along : along * 48 / 120;
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before - step);
    event->setAccepted(bar->value() != before || step == 0);
}

void PickerStrip::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    m_fade->setGeometry(viewport()->rect());
}

bool PickerStrip::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr) {
        return QScrollArea::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            button->setProperty(kKeyboardFocus,
                                reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
            reveal(button);
            button->update();
            break;
        }
        case QEvent::FocusOut:
            button->setProperty(kKeyboardFocus, false);
            button->update();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                button->click();
                return true;
            }
            const int move = key == Qt::Key_Left || key == Qt::Key_Up      ? -1
                             : key == Qt::Key_Right || key == Qt::Key_Down ? 1
                                                                           : 0;
            if (move != 0) {
                const QList<QAbstractButton*> all = buttons();
                const qsizetype next = all.indexOf(button) + move;
                if (next >= 0 && next < all.size()) {
                    all[next]->setFocus(Qt::TabFocusReason);
                }
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QScrollArea::eventFilter(watched, event);
}

// ---- symbols -------------------------------------------------------------------------------

// The same symbol table as the panel, so a name is drawn alike everywhere.
QFont ShareSymbols::font(double pixelSize) {
    return Symbols::font(pixelSize);
}

QString ShareSymbols::glyph(const QString& symbolName) {
    return Symbols::glyph(symbolName);
}

QIcon ShareSymbols::icon(const QString& symbolName, const QColor& color, int pixelSize) {
    return QIcon(Symbols::pixmap(symbolName, pixelSize, color, 2.0));
}

// ---- poster preview ------------------------------------------------------------------------

PosterPreview::PosterPreview(QWidget* parent) : QWidget(parent) {
    setFixedSize(360, 480);
    m_fade.setDuration(250);
    m_fade.setEasingCurve(QEasingCurve::InOutQuad);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_fade, &QVariantAnimation::finished, this, [this] { m_previous = QImage(); });
    m_spin.setDuration(1000);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_spin.start();
}

void PosterPreview::setImage(const QImage& image) {
    m_previous = m_image;
    m_image = image;
    if (m_image.isNull()) {
        m_spin.start();
    } else {
        m_spin.stop();
    }
    m_fade.stop();
    m_fade.start();
    update();
}

void PosterPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF frame = rect();
    QPainterPath clip;
    clip.addRoundedRect(frame, 18, 18);
    painter.setClipPath(clip);

    const double fade =
        m_fade.state() == QAbstractAnimation::Running ? m_fade.currentValue().toDouble() : 1.0;
    if (!m_previous.isNull() && fade < 1.0) {
        painter.drawImage(frame, m_previous);
    }
    if (!m_image.isNull()) {
        painter.setOpacity(fade);
        painter.drawImage(frame, m_image);
        painter.setOpacity(1);
    } else {
        painter.setPen(QPen(white(0.5), 2.5, Qt::SolidLine, Qt::RoundCap));
        const QRectF spinner(frame.center() - QPointF(10, 10), QSizeF(20, 20));
        const int start = static_cast<int>(-m_spin.currentValue().toDouble() * 16);
        painter.drawArc(spinner, start, 270 * 16);
    }
    painter.setClipping(false);
    painter.setPen(QPen(white(0.1), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), 17.75, 17.75);
}

// ---- style chip ----------------------------------------------------------------------------

StyleChip::StyleChip(AnimationStyle style, QWidget* parent)
    : QAbstractButton(parent), m_style(style) {
    setText(displayName(style));
    setCursor(Qt::PointingHandCursor);
}

QString StyleChip::symbolName(AnimationStyle style) {
    return ::symbolName(style);
}

void StyleChip::setSelected(bool selected) {
    if (m_selected != selected) {
        m_selected = selected;
        updateGeometry();
        update();
    }
}

QFont StyleChip::labelFont() const {
    QFont font(UiFonts::families());
    font.setPixelSize(11);
    font.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    return font;
}

QSize StyleChip::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    const int width = 10 + 12 + 4 + metrics.horizontalAdvance(text()) + 10;
    return {width, 6 + std::max(metrics.height(), 12) + 6};
}

void StyleChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = frame.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(m_selected ? 0.16 : 0.05));
    painter.drawRoundedRect(frame, radius, radius);
    const double lineWidth = m_selected ? 1.0 : 0.6;
    painter.setPen(QPen(white(m_selected ? 0.55 : 0.1), lineWidth));
    painter.setBrush(Qt::NoBrush);
    const double half = lineWidth / 2;
    painter.drawRoundedRect(frame.adjusted(half, half, -half, -half), radius - half, radius - half);

    if (PickerStrip::showsFocusRing(this)) {
        painter.setPen(QPen(focusRing(), 1.5));
        painter.drawRoundedRect(frame.adjusted(0.75, 0.75, -0.75, -0.75), radius - 0.75,
                                radius - 0.75);
    }

    const QColor ink = m_selected ? white(0.95) : white(0.55);
    painter.setPen(ink);
    painter.setFont(ShareSymbols::font(12));
    const QRectF icon(10, 0, 12, height());
    painter.drawText(icon, Qt::AlignCenter, ShareSymbols::glyph(symbolName(m_style)));
    painter.setFont(labelFont());
    painter.drawText(QRectF(icon.right() + 4, 0, width() - icon.right() - 4 - 10, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- colour swatch -------------------------------------------------------------------------

ColorSwatch::ColorSwatch(const Theme& theme, QWidget* parent)
    : QAbstractButton(parent), m_theme(theme) {
    setToolTip(theme.displayName());
    setCursor(Qt::PointingHandCursor);
}

void ColorSwatch::setSelected(bool selected) {
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(2, 2, 20, 20);
    const double saturation = std::max(0.35, m_theme.saturation);
    auto hue = [this](double fraction) {
        return std::fmod(m_theme.hueBase + fraction * m_theme.hueSpan, 360.0) / 360.0;
    };
    QLinearGradient fill(disc.topLeft(), disc.bottomRight());
    fill.setColorAt(0, Theme::hsbColor(hue(0.1), saturation, 1.0));
    fill.setColorAt(1, Theme::hsbColor(hue(0.9), saturation, 1.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    const double lineWidth = m_selected ? 2.0 : 0.6;
    const double half = lineWidth / 2;
    painter.setPen(QPen(white(m_selected ? 0.95 : 0.15), lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc.adjusted(half, half, -half, -half));
    if (PickerStrip::showsFocusRing(this)) {
        painter.setPen(QPen(focusRing(), 1.5));
        painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
}
