#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>

#include "platform/shell/StatusIconPainter.h"
#include "platform/shell/StatusItemHost.h"

// The status item on the desktop's system tray. Trays show no text beside an icon, so the title
// goes into the tooltip and, where the slot is big enough to read it, under the symbol.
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

    // Pictures handed to the tray so far; typing must not raise this once per key.
    int pictureCount() const { return m_pictureCount; }
    // The picture as it would be drawn now, and the tooltip; exposed for the look checks.
    QImage currentPicture() const;
    QString toolTip() const;

    // Redraws follow one another at least this far apart.
    static constexpr int kMinRedrawMs = 250;

  private:
    // Draws now when the last picture is old enough, else once when it is.
    void scheduleRedraw();
    void redraw();
    int slotPixels() const;
    QColor glyphColor() const;
    void activated(QSystemTrayIcon::ActivationReason reason);

    std::unique_ptr<QSystemTrayIcon> m_tray;
    QTimer m_redrawTimer;
    QTimer m_landTimer;
    QElapsedTimer m_sinceRedraw;
    QString m_symbol = QStringLiteral("waveform");
    bool m_dimmed = false;
    QString m_title;
    bool m_lifted = false;
    QImage m_shown;
    mutable QColor m_glyphColor;
    mutable QElapsedTimer m_glyphColorAge;
    QString m_shownToolTip;
    int m_pictureCount = 0;
};
