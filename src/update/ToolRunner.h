#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "update/UpdateError.h"

// How long a tool may run, and how long it gets to stop once asked before it is killed.
struct ToolTimeouts {
    int runMs = 30000;
    int killGraceMs = 1000;
};

// Runs one external tool to its end and blocks the calling thread while it does, so it belongs
// on a worker thread. A tool that outlives its time is asked to stop, then killed.
class ToolRunner {
  public:
    explicit ToolRunner(ToolTimeouts timeouts = ToolTimeouts()) : m_timeouts(timeouts) {}

    // No value on a zero exit status; otherwise the user's message. When standardOutput is
    // given it receives what the tool printed, else the output goes to the null device.
    std::optional<UpdateError> run(const QString& toolPath, const QStringList& arguments,
                                   QByteArray* standardOutput = nullptr) const;

  private:
    ToolTimeouts m_timeouts;
};
