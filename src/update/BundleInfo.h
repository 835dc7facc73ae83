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

}  // namespace BundleInfo
