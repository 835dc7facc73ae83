#pragma once

#include <QSystemTrayIcon>
#include <memory>

#include "platform/shell/TrayTransport.h"

// The item as an icon embedded in an X11 system tray, through Qt's tray icon. The menu is ours,
// popped up at the pointer; a left click comes as a trigger.
class XEmbedTrayTransport final : public TrayTransport {
    Q_OBJECT
  public:
    explicit XEmbedTrayTransport(QObject* parent = nullptr);
    ~XEmbedTrayTransport() override;

    void start() override;
    bool isShown() const override;
    std::optional<QRect> iconArea() const override;
    std::optional<QRect> buttonGeometry() const override;
    QPoint menuPoint() const override;
    bool showIcon(const TrayIconFrame& frame) override;
    void showTexts(const TrayTexts& texts) override;
    void setMenuSource(std::function<QList<StatusMenuEntry>()> source) override;
    void menuMayHaveChanged() override {}

  private:
    void activated(QSystemTrayIcon::ActivationReason reason);

    std::unique_ptr<QSystemTrayIcon> m_tray;
    QImage m_shown;
    QString m_shownToolTip;
};
