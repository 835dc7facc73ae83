#pragma once

#include <QString>
#include <QUrl>

// The page that explains how to let Clackwave read the keyboards on a Wayland session, where
// no permission dialog exists: membership of the `input` group, or a udev `uaccess` rule.
namespace AccessHelpPage {

// The page's HTML, in the current language.
QString html();
// Writes the page to the user's cache folder and gives its address; empty when it cannot be
// written.
QUrl url();

}  // namespace AccessHelpPage
