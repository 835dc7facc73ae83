#pragma once

#include <QHash>
#include <QIcon>
#include <QSystemTrayIcon>
#include <memory>

#include "platform/StatusItemHost.h"

class QVariantAnimation;

// The status item on the desktop's system tray. Trays show no text beside an icon, so the title
// goes into the tooltip and is drawn under the symbol in the icon image itself.
class TrayStatusItem final : public StatusItemHost {
    Q_OBJECT
  public:
    explicit TrayStatusItem(QObject* parent = nullptr);
    ~TrayStatusItem() override;

    bool hasButton() const override;
    void setSymbol(const QString& symbolName, bool appearsDisabled) override;
    QString title() const override { return m_title; }
    void setTitle(const QString& title) override;
    void hop(double seconds) override;
    void popUpMenu(const QList<StatusMenuEntry>& entries) override;
    std::optional<QRect> buttonGeometry() const override;

    // The icon image as it is drawn now; exposed for the look checks.
    QImage renderIcon(qreal lift = 0.0) const;

  private:
    void redraw();
    // The symbol, dimming or title changed: every cached hop frame is stale.
    void invalidate();
    void activated(QSystemTrayIcon::ActivationReason reason);

    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QVariantAnimation> m_hop;
    QString m_symbol = QStringLiteral("waveform");
    bool m_dimmed = false;
    QString m_title;
    qreal m_lift = 0.0;
    // A hop moves the icon by whole pixels, so its few frames are drawn once per look and reused.
    QHash<int, QIcon> m_frames;
    int m_shownPixels = -1;
};
