#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit of the event loop, so that whatever
// runs at quit (the statistics flush) also runs when the session or a user stops the process.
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
