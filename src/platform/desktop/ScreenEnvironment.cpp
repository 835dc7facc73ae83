#include "platform/desktop/ScreenEnvironment.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {
DesktopScreen describe(const QScreen* screen) {
    return DesktopScreen{reinterpret_cast<quintptr>(screen), screen->geometry(),
                         screen->availableGeometry()};
}
}  // namespace

QtScreenEnvironment::QtScreenEnvironment(QObject* parent) : ScreenEnvironment(parent) {
    const auto* app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        emit screenParametersChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this,
            &ScreenEnvironment::screenParametersChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this,
            &ScreenEnvironment::screenParametersChanged);
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
}

void QtScreenEnvironment::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &ScreenEnvironment::screenParametersChanged);
    connect(screen, &QScreen::availableGeometryChanged, this,
            &ScreenEnvironment::screenParametersChanged);
}

QList<DesktopScreen> QtScreenEnvironment::screens() const {
    QList<DesktopScreen> result;
    for (const QScreen* screen : QGuiApplication::screens()) {
        result.append(describe(screen));
    }
    return result;
}

std::optional<DesktopScreen> QtScreenEnvironment::mainScreen() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) {
        return std::nullopt;
    }
    return describe(primary);
}

QPoint QtScreenEnvironment::pointer() const {
    return QCursor::pos();
}
