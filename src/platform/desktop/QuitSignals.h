#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// Turns every signal that would end the process (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1...)
// into an orderly quit of the event loop, so that whatever runs at quit (the statistics flush)
// also runs when the session, a user or a stray `kill` stops the process. SIGPIPE is ignored: a
// write to a closed socket fails instead of ending the process.
class QuitSignals final : public QObject {
    Q_OBJECT
  public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

  signals:
    void quitRequested(int signalNumber);

  private:
    void readSignal();

    std::unique_ptr<QSocketNotifier> m_notifier;
};
