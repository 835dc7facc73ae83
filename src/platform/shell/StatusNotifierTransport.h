#pragma once

#include <QDBusConnection>
#include <memory>

#include "base/Scheduler.h"
#include "platform/shell/StatusIconTheme.h"
#include "platform/shell/TrayTransport.h"

class StatusNotifierItem;

// The item offered over D-Bus as a StatusNotifierItem with its menu, for the panels that host
// items that way. The host draws the menu and tells where each click was, never the icon's place.
class StatusNotifierTransport final : public TrayTransport {
    Q_OBJECT
  public:
    // The pictures offered to hosts that draw no named icon: a usual panel size and its HiDPI
    // double. Every host reads them again on each new icon, so they are few, and they leave the
    // count to the label and the tooltip.
    static constexpr int kIconSizes[] = {22, 44};

    // A watcher that does not list the item this long after taking it is asked again, a few
    // times at most.
    static constexpr double kListedCheckSeconds = 1.5;
    static constexpr int kMaxRegistrations = 5;

    StatusNotifierTransport(QDBusConnection bus, Scheduler& scheduler, QObject* parent = nullptr);
    ~StatusNotifierTransport() override;

    void start() override;
    bool isShown() const override { return m_registered; }
    std::optional<QRect> iconArea() const override { return std::nullopt; }
    std::optional<QRect> buttonGeometry() const override;
    QPoint menuPoint() const override;
    bool showIcon(const TrayIconFrame& frame) override;
    void showTexts(const TrayTexts& texts) override;
    void setMenuSource(std::function<QList<StatusMenuEntry>()> source) override;
    void menuMayHaveChanged() override;

    StatusNotifierItem& item() const { return *m_item; }

  private:
    void activated(QPoint point);
    // The line put first in the menu, for the panel.
    StatusMenuEntry openLine();

    Scheduler& m_scheduler;
    std::unique_ptr<StatusNotifierItem> m_item;
    bool m_registered = false;
    int m_registrations = 0;
    bool m_activationQuiet = false;
    std::optional<QPoint> m_clickPoint;
    StatusIconTheme m_iconTheme;
    std::optional<StatusIconPainter::Look> m_shownLook;
    bool m_shownLifted = false;
};
