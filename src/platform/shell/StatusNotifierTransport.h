#pragma once

#include <QDBusConnection>
#include <memory>

#include "platform/shell/TrayTransport.h"

class StatusNotifierItem;

// The item offered over D-Bus as a StatusNotifierItem with its menu, for the panels that host
// items that way. The host draws the menu and tells where each click was, never the icon's place.
class StatusNotifierTransport final : public TrayTransport {
    Q_OBJECT
  public:
    // The icon sizes offered to hosts: the usual panel sizes and their HiDPI doubles.
    static constexpr int kIconSizes[] = {16, 22, 32, 44, 48, 64, 96};

    explicit StatusNotifierTransport(QDBusConnection bus, QObject* parent = nullptr);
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

    // The themed icon for a symbol name, e.g. "waveform.slash" gives
    // clackwave-waveform-slash-symbolic; "-lifted" goes before "-symbolic" at the top of a hop.
    static QString themedIconName(const QString& symbolName, bool lifted = false);

  private:
    std::unique_ptr<StatusNotifierItem> m_item;
    bool m_registered = false;
    std::optional<QPoint> m_clickPoint;
    std::optional<StatusIconPainter::Look> m_shownLook;
    bool m_shownLifted = false;
};
