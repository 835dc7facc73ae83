#pragma once

#include "platform/input/KeySource.h"

// A key source the test drives by hand: it grants access when told to and emits the presses
// the test makes.
class FakeKeySource final : public KeySource {
  public:
    bool access = false;
    // Access granted, yet starting fails (the stand-in for a tap that cannot be made).
    bool failStart = false;
    // What requestAccess() answers (it grants access on the spot when true).
    bool grantOnRequest = false;
    QUrl help = QUrl(QStringLiteral("file:///help.html"));

    int startCalls = 0;
    int stopCalls = 0;
    int requestCalls = 0;

    bool hasAccess() override { return access; }
    bool start() override {
        ++startCalls;
        if (m_started) {
            return true;
        }
        m_started = access && !failStart;
        return m_started;
    }
    void stop() override {
        ++stopCalls;
        m_started = false;
    }
    bool isStarted() const override { return m_started; }
    bool requestAccess() override {
        ++requestCalls;
        if (grantOnRequest) {
            access = true;
        }
        return access;
    }
    QUrl helpPage() const override { return help; }

    void press(int code) { emit keyDown(code, false); }
    void repeat(int code) { emit keyDown(code, true); }
    void release(int code) { emit keyUp(code); }
    void interrupt() {
        m_started = false;
        emit interrupted();
    }

  private:
    bool m_started = false;
};
