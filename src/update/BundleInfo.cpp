#include "update/BundleInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace BundleInfo {

QString shortVersion(const QString& bundlePath) {
    QFile file(QDir(bundlePath).filePath(QStringLiteral("Info.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Info.json is a few lines; anything large is not ours.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(1 << 20));
    const QJsonValue version = document.object().value(QLatin1String(kVersionKey));
    return version.isString() ? version.toString() : QString();
}

QString runningBundlePath() {
    const QDir binary(QCoreApplication::applicationDirPath());
    if (binary.dirName() != QLatin1String("bin")) {
        return {};
    }
    const QFileInfo bundle(QFileInfo(binary.absolutePath()).absolutePath());
    if (!bundle.fileName().endsWith(QLatin1String(".app")) ||
        !QFileInfo::exists(bundle.absoluteFilePath() + QStringLiteral("/Info.json"))) {
        return {};
    }
    return bundle.absoluteFilePath();
}

QString executablePath(const QString& bundlePath) {
    return QDir(bundlePath).filePath(QStringLiteral("bin/clackwave"));
}

QString launchExecutable() {
    static const QString executable = [] {
        const QString bundle = runningBundlePath();
        return bundle.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath(bundle);
    }();
    return executable;
}

}  // namespace BundleInfo
