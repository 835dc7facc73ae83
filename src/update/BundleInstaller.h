#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "update/ToolRunner.h"
#include "update/UpdateError.h"

// Puts the application out of a downloaded update image in place of the installed bundle.
// The image is a tar archive of "<name>.app/": it is unpacked into a private mount folder,
// its version checked, copied into a staging folder, and copied over the installed bundle,
// which stays beside itself as a backup until the copy has succeeded. Blocks while the tools
// run, so it is called from a worker thread.
class BundleInstaller {
  public:
    struct Settings {
        QString tarTool = QStringLiteral("/usr/bin/tar");
        QString copyTool = QStringLiteral("/usr/bin/cp");
        ToolTimeouts timeouts;
        QString temporaryDirectory;
        // Whether this account may create and remove entries in a folder.
        std::function<bool(const QString& folder)> canWrite;
    };

    BundleInstaller(QString installedBundlePath, Settings settings);

    // No value when the new bundle is in place; otherwise why not, with the installed bundle
    // as it was. Mount and staging folders are gone when this returns.
    std::optional<UpdateError> install(const QString& imagePath,
                                       const QString& expectedVersion) const;

    // A fresh upper-case UUID for the names of temporary folders and the backup.
    static QString newUuidText();

  private:
    std::optional<UpdateError> attach(const QString& imagePath, const QString& mountPoint) const;
    std::optional<UpdateError> installFromMount(const QString& mountPoint,
                                                const QString& stagingFolder,
                                                const QString& expectedVersion) const;
    std::optional<UpdateError> replaceInstalled(const QString& stagedBundle) const;

    QString m_installedBundle;
    Settings m_settings;
    ToolRunner m_tools;
};
