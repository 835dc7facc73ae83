#include "platform/shell/ToolTipLook.h"

#include <QApplication>
#include <QFont>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QRegion>
#include <QToolTip>

#include "platform/shell/UiFonts.h"

namespace {

const QColor kBackground(44, 44, 46);
const QColor kText(224, 224, 226);

// The sheet is given to each tip window alone: set for the whole application, a style sheet
// takes over every widget's style and lightened the panel's scrolled page. It carries the font,
// which a sheet would otherwise reset.
QString sheet() {
    QStringList families;
    for (const QString& family : UiFonts::families()) {
        families.append(QLatin1Char('"') + family + QLatin1Char('"'));
    }
    return QStringLiteral(
               "QToolTip { color: rgb(224, 224, 226); background-color: rgb(44, 44, 46);"
               " border: 1px solid rgb(72, 72, 76); border-radius: 6px;"
               " padding: 2px 4px; font-family: %1; font-size: %2px; }")
        .arg(families.join(QStringLiteral(", ")))
        .arg(ToolTipLook::kFontPixelSize);
}

constexpr double kRadius = 6;

// Qt makes a tip window whenever one is needed; each is given the sheet when it is first
// polished, before it measures its text, and its corners are cut to the sheet's radius (Qt
// takes no window shape from the radius) whenever it is shown or resized.
class TipStyler final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Polish && type != QEvent::Show && type != QEvent::Resize) {
            return false;
        }
        if (!watched->inherits("QTipLabel")) {
            return false;
        }
        auto* tip = static_cast<QWidget*>(watched);
        if (type == QEvent::Polish) {
            if (tip->styleSheet().isEmpty()) {
                tip->setStyleSheet(sheet());
            }
            return false;
        }
        QPainterPath shape;
        shape.addRoundedRect(QRectF(tip->rect()), kRadius, kRadius);
        tip->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        return false;
    }
};

QPointer<TipStyler> installedStyler;

}  // namespace

void ToolTipLook::applyDark() {
    QPalette palette = QToolTip::palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::ToolTipBase, kBackground);
        palette.setColor(group, QPalette::ToolTipText, kText);
        palette.setColor(group, QPalette::Window, kBackground);
        palette.setColor(group, QPalette::WindowText, kText);
    }
    QToolTip::setPalette(palette);

    QFont font(UiFonts::families());
    font.setPixelSize(kFontPixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    QToolTip::setFont(font);

    if (installedStyler == nullptr && QCoreApplication::instance() != nullptr) {
        installedStyler = new TipStyler(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(installedStyler);
    }
}
