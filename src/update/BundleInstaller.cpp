#include "update/BundleInstaller.h"

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <filesystem>
#include <system_error>

#include "base/Localization.h"
#include "update/BundleInfo.h"

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

UpdateError systemError(const std::error_code& error) {
    return UpdateError::install(QString::fromLocal8Bit(error.message().c_str()));
}

void removeQuietly(const QString& path) {
    std::error_code ignored;
    fs::remove_all(toPath(path), ignored);
}

UpdateError escapesItsFolder() {
    return UpdateError::install(
        AppLanguage::text("安装包内容指向解包目录之外，已拒绝",
                          "The update image reaches outside its folder — refused"));
}

// tar lists one member per line with unusual characters escaped, so "/" and ".." stay visible.
bool listingStaysInside(const QByteArray& listing) {
    for (const QByteArray& name : listing.split('\n')) {
        if (name.isEmpty()) {
            continue;
        }
        if (name.startsWith('/')) {
            return false;
        }
        for (const QByteArray& component : name.split('/')) {
            if (component == "..") {
                return false;
            }
        }
    }
    return true;
}

bool isInside(const fs::path& candidate, const fs::path& root) {
    const fs::path relative = candidate.lexically_relative(root);
    if (relative.empty()) {
        return false;
    }
    const auto first = relative.begin();
    return *first != fs::path("..");
}

// Every symbolic link in the bundle must resolve, through any other links, to a place inside the
// bundle itself: the bundle is all that is copied, so a link to its siblings in the image, or
// further up, would dangle or point at the user's own files once installed.
bool linksStayInside(const QString& bundle) {
    std::error_code error;
    const fs::path root = fs::canonical(toPath(bundle), error);
    if (error) {
        return false;
    }
    fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
    if (error) {
        return false;
    }
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            return false;
        }
        if (!it->is_symlink(error)) {
            continue;
        }
        const fs::path target = fs::read_symlink(it->path(), error);
        if (error || target.is_absolute()) {
            return false;
        }
        // Resolve the target rather than the link: a dangling link is not followed otherwise.
        const fs::path resolved = fs::weakly_canonical(it->path().parent_path() / target, error);
        if (error || (resolved != root && !isInside(resolved, root))) {
            return false;
        }
    }
    return !error;
}

bool accessAllowsWriting(const QString& folder) {
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

}  // namespace

BundleInstaller::BundleInstaller(QString installedBundlePath, Settings settings)
    : m_installedBundle(std::move(installedBundlePath)),
      m_settings(std::move(settings)),
      m_tools(m_settings.timeouts) {
    if (!m_settings.canWrite) {
        m_settings.canWrite = accessAllowsWriting;
    }
    if (m_settings.temporaryDirectory.isEmpty()) {
        m_settings.temporaryDirectory = QDir::tempPath();
    }
}

QString BundleInstaller::newUuidText() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::optional<UpdateError> BundleInstaller::install(const QString& imagePath,
                                                    const QString& expectedVersion) const {
    const QDir temporary(m_settings.temporaryDirectory);
    const QString mountPoint = temporary.filePath(QStringLiteral("CWMount-") + newUuidText());
    const QString stagingFolder = temporary.filePath(QStringLiteral("CWStaged-") + newUuidText());

    std::error_code error;
    fs::create_directory(toPath(mountPoint), error);
    if (error) {
        return systemError(error);
    }
    if (auto failed = attach(imagePath, mountPoint)) {
        removeQuietly(mountPoint);
        return failed;
    }
    auto result = installFromMount(mountPoint, stagingFolder, expectedVersion);
    // Detaching is removing what was unpacked; it is safe to repeat.
    removeQuietly(stagingFolder);
    removeQuietly(mountPoint);
    return result;
}

std::optional<UpdateError> BundleInstaller::attach(const QString& imagePath,
                                                   const QString& mountPoint) const {
    QByteArray listing;
    if (auto failed =
            m_tools.run(m_settings.tarTool,
                        {QStringLiteral("--list"), QStringLiteral("--quoting-style=escape"),
                         QStringLiteral("--file"), imagePath},
                        &listing)) {
        return failed;
    }
    if (!listingStaysInside(listing)) {
        return escapesItsFolder();
    }
    return m_tools.run(
        m_settings.tarTool,
        {QStringLiteral("--extract"), QStringLiteral("--no-same-owner"), QStringLiteral("--file"),
         imagePath, QStringLiteral("--directory"), mountPoint});
}

std::optional<UpdateError> BundleInstaller::installFromMount(const QString& mountPoint,
                                                             const QString& stagingFolder,
                                                             const QString& expectedVersion) const {
    std::error_code error;
    fs::create_directory(toPath(stagingFolder), error);
    if (error) {
        return systemError(error);
    }

    // Sorted by name, so that an image with two applications always installs the same one.
    const QStringList entries =
        QDir(mountPoint)
            .entryList(QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDir::Name);
    QString bundleName;
    for (const QString& entry : entries) {
        if (entry.size() > 4 && entry.endsWith(QLatin1String(".app"))) {
            bundleName = entry;
            break;
        }
    }
    if (bundleName.isEmpty()) {
        return UpdateError::install(
            AppLanguage::text("安装包内没有找到应用", "No .app inside the image"));
    }
    const QString bundle = QDir(mountPoint).filePath(bundleName);
    if (!linksStayInside(bundle)) {
        return escapesItsFolder();
    }

    const QString found = BundleInfo::shortVersion(bundle);
    if (found != expectedVersion) {
        return UpdateError::install(
            AppLanguage::isChinese()
                ? QStringLiteral("版本不符（期望 ") + expectedVersion + QStringLiteral("，实际 ") +
                      found + QStringLiteral("）")
                : QStringLiteral("Version mismatch (expected ") + expectedVersion +
                      QStringLiteral(", got ") + found + QStringLiteral(")"));
    }

    const QString staged = QDir(stagingFolder).filePath(bundleName);
    if (auto failed = m_tools.run(m_settings.copyTool,
                                  {QStringLiteral("-a"), QStringLiteral("--"), bundle, staged})) {
        return failed;
    }
    removeQuietly(mountPoint);
    return replaceInstalled(staged);
}

std::optional<UpdateError> BundleInstaller::replaceInstalled(const QString& stagedBundle) const {
    const QFileInfo current(m_installedBundle);
    const QString parent = current.absolutePath();
    if (!m_settings.canWrite(parent)) {
        return UpdateError::needAdmin();
    }
    const QString currentPath = current.absoluteFilePath();
    const QString backup =
        QDir(parent).filePath(current.fileName() + QStringLiteral(".old-") + newUuidText());

    std::error_code error;
    fs::rename(toPath(currentPath), toPath(backup), error);
    if (error) {
        return systemError(error);
    }
    if (auto failed = m_tools.run(m_settings.copyTool, {QStringLiteral("-a"), QStringLiteral("--"),
                                                        stagedBundle, currentPath})) {
        removeQuietly(currentPath);
        std::error_code ignored;
        fs::rename(toPath(backup), toPath(currentPath), ignored);
        return failed;
    }
    removeQuietly(backup);
    return std::nullopt;
}
