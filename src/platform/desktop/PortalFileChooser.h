#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// What a save dialog is asked: its title, the file it proposes and the one type it offers.
struct SaveFileRequest {
    QString title;
    // Folder and file name together; the folder must exist.
    QString proposedPath;
    // "PNG", "*.png", "image/png".
    QString typeName;
    QString pattern;
    QString mimeType;
};

// The desktop's own file chooser, through the XDG desktop portal on the session bus: GNOME, KDE
// and Xfce (with its portal backend) show their dialog, in the user's language and look.
// Whatever the portal answers is checked before it is used: only one local, absolute path is
// ever taken.
class PortalFileChooser final : public QObject {
    Q_OBJECT
  public:
    static constexpr int kProbeTimeoutMs = 5000;

    explicit PortalFileChooser(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalFileChooser() override;

    // Whether a portal with a file chooser answers; asked once (starting it if the bus can).
    bool available();

    // Waits (the event loop running) for the user's choice in the desktop's dialog. The chosen
    // path, empty when the user cancelled; nothing when the portal could not be asked or went
    // away, so that the caller can offer a dialog of its own instead. `parentWindow` is the
    // portal's handle of our window ("x11:1a00003"), or empty.
    std::optional<QString> saveFile(const QString& parentWindow, const SaveFileRequest& request);

    // The one path an answer carries, or nothing when it carries no single local absolute file.
    static std::optional<QString> pathFromResults(const QVariantMap& results);

  signals:
    void responded();

  private slots:
    void onResponse(uint response, const QVariantMap& results);

  private:
    QString requestPathFor(const QString& token) const;
    void listenTo(const QString& requestPath);
    void stopListening();

    QDBusConnection m_bus;
    std::optional<bool> m_available;
    QString m_listeningTo;
    bool m_waiting = false;
    // The answer of the dialog now open.
    std::optional<std::pair<uint, QVariantMap>> m_response;
};
