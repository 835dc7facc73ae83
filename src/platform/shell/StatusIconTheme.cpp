#include "platform/shell/StatusIconTheme.h"

#include <QDir>
#include <QFileInfo>

#include "base/Logging.h"
#include "platform/store/AtomicFileWriter.h"
#include "platform/store/SettingsStore.h"

namespace {

// Five bars of a sound wave on a 16-unit grid, as the symbol font draws "waveform".
constexpr const char* kBars[] = {
    R"(x="1" y="6" width="2" height="4")",  R"(x="4" y="3" width="2" height="10")",
    R"(x="7" y="1" width="2" height="14")", R"(x="10" y="3" width="2" height="10")",
    R"(x="13" y="5" width="2" height="6")",
};
// Every shape that takes the panel's colour says so the way each host looks for it.
constexpr const char* kTextColored = R"(class="ColorScheme-Text" fill="currentColor")";

QString iconFolder(const QString& themePath) {
    return themePath + QStringLiteral("/hicolor/scalable/status");
}

}  // namespace

const QStringList& StatusIconTheme::symbolNames() {
    static const QStringList names{QStringLiteral("waveform"), QStringLiteral("waveform.slash"),
                                   QStringLiteral("waveform.badge"),
                                   QStringLiteral("waveform.slash.badge")};
    return names;
}

QString StatusIconTheme::iconName(const QString& symbolName, bool lifted) {
    QString name = symbolName;
    name.replace(u'.', u'-');
    return QStringLiteral("clackwave-%1%2-symbolic")
        .arg(name, lifted ? QStringLiteral("-lifted") : QString());
}

QByteArray StatusIconTheme::svg(const QString& symbolName, bool lifted, const QColor& color) {
    const bool slashed = symbolName.contains(QLatin1String(".slash"));
    const bool badged = symbolName.contains(QLatin1String(".badge"));
    QByteArray out;
    out += R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
           "\n";
    // Plasma replaces this sheet with its own colours; everyone else reads the colour in it.
    out += R"(<style id="current-color-scheme" type="text/css">.ColorScheme-Text { color:)" +
           color.name(QColor::HexRgb).toLatin1() + "; }</style>\n";
    // The hop lifts the glyph 1.6 points of a 22-point bar: about one unit of sixteen.
    out += lifted ? R"svg(<g transform="translate(0,-1)">)svg" : "<g>";
    out += "\n";
    // Paused reads as dimmed bars under a full-strength slash.
    out += slashed ? R"(<g opacity="0.5">)" : "<g>";
    for (const char* bar : kBars) {
        out += QByteArray("<rect ") + bar + R"( rx="1" )" + kTextColored + "/>";
    }
    out += "</g>\n";
    if (slashed) {
        out += QByteArray(R"(<path d="M1.5 2.9 2.9 1.5 14.5 13.1 13.1 14.5z" )") + kTextColored +
               "/>\n";
    }
    if (badged) {
        // GTK paints the "warning" class in its own warning colour; others keep this orange.
        out += R"(<circle class="warning" cx="13" cy="3" r="3" fill="#f57900"/>)"
               "\n";
    }
    out += "</g>\n</svg>\n";
    return out;
}

QString StatusIconTheme::standardBaseDirectory() {
    // The runtime folder is the session's own and goes with it; the cache outlives a crash.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        return runtime + QStringLiteral("/clackwave/status-icons");
    }
    return SettingsStore::standardCacheDirectory() + QStringLiteral("/status-icons");
}

StatusIconTheme::StatusIconTheme(QString baseDirectory)
    : m_baseDirectory(std::move(baseDirectory)) {}

QString StatusIconTheme::pathFor(const QColor& color) {
    if (m_writtenColor == color && !m_writtenPath.isEmpty()) {
        return m_writtenPath;
    }
    const QString themePath =
        m_baseDirectory + u'/' + color.name(QColor::HexRgb).mid(1) + QStringLiteral("/icons");
    const QString folder = iconFolder(themePath);
    if (!QDir().mkpath(folder)) {
        qCWarning(logTray) << "could not make the status icon's folder" << folder;
        return {};
    }
    AtomicFileWriter writer;
    for (const QString& symbol : symbolNames()) {
        for (const bool lifted : {false, true}) {
            const QString file = folder + u'/' + iconName(symbol, lifted) + QStringLiteral(".svg");
            QString error;
            if (!writer.replace(file, svg(symbol, lifted, color), &error)) {
                qCWarning(logTray) << "could not write the status icon" << file << error;
                return {};
            }
        }
    }
    // Some hosts read the theme's folder once, when the item appears, so the folders of this
    // run stay; those an earlier run left behind go.
    if (m_writtenPath.isEmpty()) {
        const QDir base(m_baseDirectory);
        for (const QString& old : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (base.absoluteFilePath(old) != QFileInfo(themePath).absolutePath()) {
                QDir(base.absoluteFilePath(old)).removeRecursively();
            }
        }
    }
    m_writtenColor = color;
    m_writtenPath = QDir::cleanPath(themePath);
    return m_writtenPath;
}
