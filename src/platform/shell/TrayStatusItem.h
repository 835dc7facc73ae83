#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <memory>
#include <optional>

#include "base/Scheduler.h"
#include "platform/shell/StatusIconPacer.h"
#include "platform/shell/StatusIconPainter.h"
#include "platform/shell/StatusItemHost.h"
#include "platform/shell/StatusNotifierTransport.h"
#include "platform/shell/TrayColorSource.h"
#include "platform/shell/TrayTransport.h"

class QDBusServiceWatcher;
class StatusNotifierItem;

// The status item on the desktop's tray: a D-Bus StatusNotifierItem whenever a watcher is on the
// session bus (joined when one appears later, as a panel started after us or restarted), else an
// icon embedded in an X11 tray. Trays show no text beside an icon, so the title goes into the
// tooltip, the label of hosts that show one and, where the slot is big enough, under the symbol.
class TrayStatusItem final : public StatusItemHost {
    Q_OBJECT
  public:
    // `trayColors` tells what the tray shows around the icon; without it the glyph takes the
    // desktop's colour.
    explicit TrayStatusItem(Scheduler& scheduler,
                            QDBusConnection bus = QDBusConnection::sessionBus(),
                            std::unique_ptr<TrayColorSource> trayColors = nullptr,
                            QObject* parent = nullptr);
    ~TrayStatusItem() override;

    bool hasButton() const override;
    void setSymbol(const QString& symbolName, bool appearsDisabled) override;
    QString title() const override { return m_title; }
    void setTitle(const QString& title) override;
    void setToolTipText(const QString& text) override;
    void hop(double seconds) override;
    void popUpMenu(const QList<StatusMenuEntry>& entries) override;
    std::optional<QRect> buttonGeometry() const override;
    void setMenuSource(std::function<QList<StatusMenuEntry>()> source) override;

    // True while the item is offered over D-Bus rather than embedded in an X11 tray.
    bool usesStatusNotifier() const { return statusNotifier() != nullptr; }
    StatusNotifierItem* statusNotifier() const;

    // Pictures handed to the tray so far; typing must not raise this once per key.
    int pictureCount() const { return m_pictureCount; }
    // What the picture is drawn from now, the picture at a size, and the tooltip.
    StatusIconPainter::Look currentLook() const;
    QImage pictureAt(const StatusIconPainter::Look& look, int pixels) const;
    // The tooltip on one line, as an X11 tray shows it.
    QString toolTip() const;
    TrayTexts texts() const;
    // The widest label of the kind of `label` expected, so a host that keeps room for it does
    // not move its other icons each time a digit changes.
    static QString labelGuide(const QString& label);

    // Redraws follow one another at least this far apart.
    static constexpr int kMinRedrawMs = static_cast<int>(StatusIconPacer::kMinRedrawSeconds * 1000);
    static constexpr auto& kNotifierIconSizes = StatusNotifierTransport::kIconSizes;

  private:
    void redraw();
    int slotPixels() const;
    QColor glyphColor() const;
    bool watcherPresent() const;
    void useStatusNotifier();
    void useEmbeddedIcon();
    void useTransport(std::unique_ptr<TrayTransport> transport);

    Scheduler& m_scheduler;
    QDBusConnection m_bus;
    std::unique_ptr<QDBusServiceWatcher> m_watcherWatch;
    std::unique_ptr<TrayTransport> m_transport;
    std::function<QList<StatusMenuEntry>()> m_menuSource;
    StatusIconPacer m_pacer;
    QString m_symbol = QStringLiteral("waveform");
    bool m_dimmed = false;
    QString m_title;
    QString m_toolTipText;
    QPointer<QMenu> m_openMenu;
    std::unique_ptr<TrayColorSource> m_trayColors;
    mutable QColor m_glyphColor;
    mutable QElapsedTimer m_glyphColorAge;
    int m_pictureCount = 0;
};
