#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

// The status icon's own small icon theme, written by the app for tray hosts that look an icon up
// by name. Each host recolours by its own convention: Plasma fills in the ColorScheme-Text colour,
// GTK hosts (GNOME, Xfce) paint a "-symbolic" icon in their panel's foreground, and hosts that
// draw the file as it is (LXQt) get the colour written into it, chosen for their panel. Every
// picture of the hop is a file of its own, so a host reads each once and then goes by its name.
class StatusIconTheme {
  public:
    // The symbols the status item shows: running, paused, and each with the update badge.
    static const QStringList& symbolNames();

    // The icon name of a symbol, e.g. "waveform.slash" gives clackwave-waveform-slash-symbolic;
    // "-lifted" goes before "-symbolic" for the top of a hop.
    static QString iconName(const QString& symbolName, bool lifted = false);

    // The SVG of a symbol in `color`, lifted or not. Unknown symbols draw as "waveform".
    static QByteArray svg(const QString& symbolName, bool lifted, const QColor& color);

    // The folder the themes are written under: the session's runtime folder, else the cache.
    static QString standardBaseDirectory();

    explicit StatusIconTheme(QString baseDirectory = standardBaseDirectory());

    // The theme's folder (what hosts take as IconThemePath) with every icon in `color`, written
    // when the colour changes; empty when it could not be written. A colour of its own gives a
    // folder of its own, so hosts that cache by name and folder see the new colour. The first
    // call removes the folders an earlier run left.
    QString pathFor(const QColor& color);

  private:
    QString m_baseDirectory;
    QColor m_writtenColor;
    QString m_writtenPath;
};
