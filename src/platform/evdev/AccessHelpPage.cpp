#include "platform/evdev/AccessHelpPage.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include "base/Localization.h"

namespace AccessHelpPage {

QString html() {
    const QString title =
        AppLanguage::text("允许 Clackwave 读取键盘", "Let Clackwave read the keyboard");
    const QString intro = AppLanguage::text(
        "在 Wayland 桌面上，程序无法通过桌面看到其他窗口的按键，所以 Clackwave 直接读取 "
        "/dev/input 下的键盘设备。它只读取按下了哪个键位，从不读取输入的文字。默认情况下只有 "
        "root 能读取这些设备，请选择下面两种方式之一：",
        "On a Wayland desktop no program can hear other windows' keys through the desktop, so "
        "Clackwave reads the keyboard devices under /dev/input directly. It reads only which key "
        "position was pressed, never what you type. By default only root may read these "
        "devices; choose one of the two ways below:");
    const QString groupTitle =
        AppLanguage::text("方式一：加入 input 用户组", "Option 1: join the input group");
    const QString groupText = AppLanguage::text("运行下面的命令，然后注销并重新登录：",
                                                "Run this command, then log out and back in:");
    const QString groupNote = AppLanguage::text(
        "注意：input 组的成员可以读取所有输入设备，包括其他用户登录时的输入。",
        "Note: members of the input group can read every input device, also while other users "
        "are logged in.");
    const QString ruleTitle =
        AppLanguage::text("方式二：udev uaccess 规则（只授予当前登录的用户）",
                          "Option 2: a udev uaccess rule (grants only the user at the screen)");
    const QString ruleText = AppLanguage::text(
        "创建文件 /etc/udev/rules.d/70-clackwave-keyboard.rules，内容为：",
        "Create the file /etc/udev/rules.d/70-clackwave-keyboard.rules containing:");
    const QString ruleApply = AppLanguage::text("然后重新加载规则并重新插拔键盘（或重启）：",
                                                "then reload the rules and replug the keyboard "
                                                "(or restart):");
    const QString after = AppLanguage::text(
        "不需要重启 Clackwave：权限生效后的几秒内它会自动开始工作。",
        "There is no need to restart Clackwave: it starts working within seconds of access "
        "being granted.");
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
               "<body style=\"font-family: sans-serif; max-width: 42em; margin: 2em auto\">"
               "<h1>%1</h1><p>%2</p>"
               "<h2>%3</h2><p>%4</p><pre>sudo usermod -aG input \"$USER\"</pre><p>%5</p>"
               "<h2>%6</h2><p>%7</p>"
               "<pre>SUBSYSTEM==\"input\", KERNEL==\"event*\", ENV{ID_INPUT_KEYBOARD}==\"1\", "
               "TAG+=\"uaccess\"</pre>"
               "<p>%8</p><pre>sudo udevadm control --reload-rules\n"
               "sudo udevadm trigger --subsystem-match=input</pre>"
               "<p>%9</p></body></html>")
        .arg(title, intro, groupTitle, groupText, groupNote, ruleTitle, ruleText, ruleApply, after);
}

QUrl url() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    if (!QDir().mkpath(folder)) {
        return {};
    }
    const QString path = folder + QStringLiteral("/keyboard-access.html");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(html().toUtf8());
    if (!file.commit()) {
        return {};
    }
    return QUrl::fromLocalFile(path);
}

}  // namespace AccessHelpPage
