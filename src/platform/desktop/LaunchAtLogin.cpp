#include "platform/desktop/LaunchAtLogin.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include "base/Logging.h"

namespace LaunchAtLogin {
namespace {

QString autostartDirectory() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) {
        config = QDir::home().filePath(QStringLiteral(".config"));
    }
    return QDir(config).filePath(QStringLiteral("autostart"));
}

// Desktop-entry quoting: the whole argument in double quotes, with `"`, `` ` ``, `$` and `\`
// escaped, so a path with spaces or shell characters starts exactly this file.
QString quotedArgument(const QString& argument) {
    QString escaped;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            escaped += u'\\';
        }
        if (c == u'%') {
            escaped += u'%';  // field codes start with %
        }
        escaped += c;
    }
    // The Exec key itself treats backslashes as escapes, so they are doubled once more.
    escaped.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return u'"' + escaped + u'"';
}

bool hiddenEntry(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup) {
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed() == QLatin1String("Hidden")) {
            return line.mid(equals + 1).trimmed() == QLatin1String("true");
        }
    }
    return false;
}

void openAutostartFolder() {
    const QString folder = autostartDirectory();
    QDir().mkpath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace

QString entryPath() {
    return QDir(autostartDirectory()).filePath(QStringLiteral("clackwave.desktop"));
}

QString entryText(const QString& executable) {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Clackwave\n"
               "Comment=Typing turned into light and sound\n"
               "Exec=%1\n"
               "Icon=clackwave\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(quotedArgument(executable));
}

bool isEnabled() {
    const QString path = entryPath();
    return QFileInfo::exists(path) && !hiddenEntry(path);
}

void setEnabled(bool enabled, const QString& executable) {
    const QString path = entryPath();
    bool ok = true;
    if (enabled) {
        ok = QDir().mkpath(autostartDirectory());
        if (ok) {
            QSaveFile file(path);
            ok = file.open(QIODevice::WriteOnly) &&
                 file.write(entryText(executable).toUtf8()) >= 0 && file.commit();
        }
    } else if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        ok = QFile::remove(path);
    }
    if (!ok) {
        qCWarning(logDesktop).noquote()
            << "cannot change the autostart entry" << path << "; opening its folder instead";
        openAutostartFolder();
    }
}

}  // namespace LaunchAtLogin
