#pragma once

#include <QString>

// The installed application is a folder "Clackwave.app" holding bin/clackwave, share/ and
// Info.json with its version.
namespace BundleInfo {

inline constexpr const char* kVersionKey = "CFBundleShortVersionString";

// The bundle's short version string, or the empty text when Info.json is unreadable or
// holds no such text.
QString shortVersion(const QString& bundlePath);

// The bundle this process runs from, or the empty text when it runs from a build tree.
QString runningBundlePath();

// The executable inside a bundle.
QString executablePath(const QString& bundlePath);

// What starts this application again, at login: the installed bundle's executable when it runs
// from a bundle, else its own file. Taken at the first call, which comes at start-up, so that an
// update replacing the bundle under the running process leaves it unchanged.
QString launchExecutable();

}  // namespace BundleInfo
