#include "platform/TrayStatusItem.h"

#include <QCursor>
#include <QFontDatabase>
#include <QMenu>
#include <QPainter>
#include <QVariantAnimation>

#include "platform/Symbols.h"

namespace {
constexpr int kIconSize = 64;
// Trays are dark more often than not; the glyph keeps a faint outline for light ones.
const QColor kForeground(236, 236, 240);
const QColor kOutline(0, 0, 0, 110);
// Points of lift in the menu bar, scaled to the icon's 22-point height.
constexpr qreal kPixelsPerPoint = kIconSize / 22.0;
}  // namespace

TrayStatusItem::TrayStatusItem(QObject* parent)
    : StatusItemHost(parent), m_tray(std::make_unique<QSystemTrayIcon>()) {
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, &TrayStatusItem::activated);
    redraw();
    m_tray->setToolTip(QStringLiteral("Clackwave"));
    m_tray->show();
}

TrayStatusItem::~TrayStatusItem() {
    if (m_hop) {
        m_hop->stop();
    }
    m_tray->hide();
}

bool TrayStatusItem::hasButton() const {
    return QSystemTrayIcon::isSystemTrayAvailable() && m_tray->isVisible();
}

void TrayStatusItem::setSymbol(const QString& symbolName, bool appearsDisabled) {
    if (symbolName == m_symbol && appearsDisabled == m_dimmed) {
        return;
    }
    m_symbol = symbolName;
    m_dimmed = appearsDisabled;
    invalidate();
    redraw();
}

void TrayStatusItem::setTitle(const QString& title) {
    if (title == m_title) {
        return;
    }
    m_title = title;
    const QString trimmed = title.trimmed();
    m_tray->setToolTip(trimmed.isEmpty() ? QStringLiteral("Clackwave")
                                         : QStringLiteral("Clackwave %1").arg(trimmed));
    invalidate();
    redraw();
}

void TrayStatusItem::hop(double seconds) {
    if (!m_hop) {
        m_hop = std::make_unique<QVariantAnimation>();
        m_hop->setStartValue(0.0);
        m_hop->setKeyValueAt(0.35, 1.6);
        m_hop->setEndValue(0.0);
        connect(m_hop.get(), &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_lift = v.toReal();
            redraw();
        });
        connect(m_hop.get(), &QVariantAnimation::finished, this, [this] {
            m_lift = 0.0;
            redraw();
        });
    }
    m_hop->stop();
    m_hop->setDuration(qMax(1, static_cast<int>(seconds * 1000.0)));
    m_hop->start();
}

QImage TrayStatusItem::renderIcon(qreal lift) const {
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m_dimmed) {
        painter.setOpacity(0.45);
    }
    const QString count = m_title.trimmed();
    const qreal glyphSize = count.isEmpty() ? kIconSize : kIconSize * 0.66;
    const qreal top = (count.isEmpty() ? 0.0 : 1.0) - lift * kPixelsPerPoint;
    const QRectF glyphBox((kIconSize - glyphSize) / 2.0, top, glyphSize, glyphSize);
    Symbols::paint(painter, glyphBox.translated(0, 1.5), m_symbol, kOutline);
    Symbols::paint(painter, glyphBox, m_symbol, kForeground);
    if (!count.isEmpty()) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setBold(true);
        font.setPixelSize(count.size() > 4 ? 17 : 21);
        painter.setFont(font);
        const QRectF textBox(0, kIconSize * 0.64 - lift * kPixelsPerPoint, kIconSize,
                             kIconSize * 0.36);
        painter.setPen(kOutline);
        painter.drawText(textBox.translated(0, 1.5), Qt::AlignCenter, count);
        painter.setPen(kForeground);
        painter.drawText(textBox, Qt::AlignCenter, count);
    }
    return image;
}

void TrayStatusItem::invalidate() {
    m_frames.clear();
    m_shownPixels = -1;
}

void TrayStatusItem::redraw() {
    // Each new icon costs the tray a repaint; frames of a hop that land on the same pixel
    // are skipped.
    const int pixels = qMax(0, qRound(m_lift * kPixelsPerPoint));
    if (pixels == m_shownPixels) {
        return;
    }
    auto frame = m_frames.find(pixels);
    if (frame == m_frames.end()) {
        frame = m_frames.insert(pixels,
                                QIcon(QPixmap::fromImage(renderIcon(pixels / kPixelsPerPoint))));
    }
    m_tray->setIcon(*frame);
    m_shownPixels = pixels;
}

void TrayStatusItem::popUpMenu(const QList<StatusMenuEntry>& entries) {
    auto* menu = new QMenu();  // deletes itself when closed
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const StatusMenuEntry& entry : entries) {
        if (entry.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setEnabled(static_cast<bool>(entry.action));
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (!entry.shortcut.isEmpty()) {
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + entry.shortcut.toUpper()));
        }
        if (entry.action) {
            connect(action, &QAction::triggered, this, entry.action);
        }
    }
    menu->popup(QCursor::pos());
}

std::optional<QRect> TrayStatusItem::buttonGeometry() const {
    const QRect geometry = m_tray->geometry();
    if (!geometry.isValid() || geometry.width() <= 0) {
        return std::nullopt;
    }
    return geometry;
}

void TrayStatusItem::activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        emit leftClicked();
    } else if (reason == QSystemTrayIcon::Context) {
        emit rightClicked();
    }
}
