#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

#include "support/PrivateDaemon.h"

// A private X server for one test: Xvfb on a display number it picks itself.
class XvfbServer final : public PrivateDaemon {
  public:
    XvfbServer();

    // ":N", empty when the server did not come up.
    QString display() const { return m_display; }

    // Runs an X client (xdotool, setxkbmap ...) against this server and waits for it; the exit
    // code, or -1 when it could not run or timed out.
    int run(const QString& program, const QStringList& arguments, int timeoutMs = 10'000) const;
    // Starts an X client that lives until stopped or until the server goes away.
    std::unique_ptr<QProcess> start(const QString& program, const QStringList& arguments) const;

  private:
    QString m_display;
};
