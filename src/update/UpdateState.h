#pragma once

#include <QMetaType>
#include <QString>

#include "update/UpdateRelease.h"

// What the updater is doing or last found. Equality compares the case and its payload.
struct UpdateState {
    enum class Kind {
        idle,
        checking,
        upToDate,
        available,
        downloading,
        installing,
        installed,
        failed
    };

    Kind kind = Kind::idle;
    UpdateRelease release;  // available
    double fraction = 0.0;  // downloading, 0...1
    QString text;           // installed: the new version; failed: the message

    static UpdateState idle() { return {}; }
    static UpdateState checking() { return {Kind::checking, {}, 0.0, {}}; }
    static UpdateState upToDate() { return {Kind::upToDate, {}, 0.0, {}}; }
    static UpdateState available(UpdateRelease release) {
        return {Kind::available, std::move(release), 0.0, {}};
    }
    static UpdateState downloading(double fraction) {
        return {Kind::downloading, {}, fraction, {}};
    }
    static UpdateState installing() { return {Kind::installing, {}, 0.0, {}}; }
    static UpdateState installed(QString version) {
        return {Kind::installed, {}, 0.0, std::move(version)};
    }
    static UpdateState failed(QString message) {
        return {Kind::failed, {}, 0.0, std::move(message)};
    }

    // A check is ignored while one of these runs.
    bool isBusy() const {
        return kind == Kind::checking || kind == Kind::downloading || kind == Kind::installing;
    }

    bool operator==(const UpdateState&) const = default;
};

Q_DECLARE_METATYPE(UpdateState)
