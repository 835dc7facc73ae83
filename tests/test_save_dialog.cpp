#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

#include "base/Localization.h"
#include "platform/desktop/PortalFileChooser.h"
#include "platform/shell/SaveFileDialog.h"
#include "platform/shell/StandardTexts.h"
#include "support/PrivateBus.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

SaveFileRequest pngRequest() {
    return {QStringLiteral("Save Image"), QStringLiteral("/tmp/Clackwave-20261218.png"),
            QStringLiteral("PNG"), QStringLiteral("*.png"), QStringLiteral("image/png")};
}

// The desktop's file chooser portal as a chooser meets it: asked to save, it answers on the
// request object named after the caller and its token, the way the test tells it to.
class FakeFileChooser final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version MEMBER version)
  public:
    enum class Behaviour { answer, refuse, vanish };

    explicit FakeFileChooser(QDBusConnection bus) : m_bus(std::move(bus)) {}

    uint version = 3;
    Behaviour behaviour = Behaviour::answer;
    uint response = 0;
    QVariantMap results;

    QString title;
    QVariantMap options;
    int calls = 0;

  public slots:
    QDBusObjectPath SaveFile(const QString&, const QString& dialogTitle,
                             const QVariantMap& dialogOptions) {
        ++calls;
        title = dialogTitle;
        options = dialogOptions;
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                                dialogOptions.value(QStringLiteral("handle_token")).toString();
        switch (behaviour) {
            case Behaviour::refuse:
                sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not now"));
                break;
            case Behaviour::vanish:
                QTimer::singleShot(0, this, [this] { m_bus.unregisterService(kService); });
                break;
            case Behaviour::answer:
                // As a portal does: the reply first, the user's answer later.
                QTimer::singleShot(0, this, [this, request] {
                    QDBusMessage signal = QDBusMessage::createSignal(
                        request, QStringLiteral("org.freedesktop.portal.Request"),
                        QStringLiteral("Response"));
                    signal << response << results;
                    m_bus.send(signal);
                });
                break;
        }
        return QDBusObjectPath(request);
    }

  private:
    QDBusConnection m_bus;
};

class PortalChooserTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { bus = new PrivateBus; }
    static void TearDownTestSuite() {
        delete bus;
        bus = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(bus->isRunning()) << bus->failure().toStdString();
        service = std::make_unique<QDBusConnection>(bus->connect(QStringLiteral("portal")));
        fake = std::make_unique<FakeFileChooser>(*service);
    }
    void TearDown() override {
        service->unregisterService(kService);
        service->unregisterObject(kPath);
    }
    void offer() {
        ASSERT_TRUE(service->registerObject(
            kPath, fake.get(),
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(service->registerService(kService));
    }
    std::unique_ptr<PortalFileChooser> chooser() {
        return std::make_unique<PortalFileChooser>(
            bus->connect(QStringLiteral("chooser%1").arg(++connections)));
    }

    static inline PrivateBus* bus = nullptr;
    int connections = 0;
    std::unique_ptr<QDBusConnection> service;
    std::unique_ptr<FakeFileChooser> fake;
};

TEST_F(PortalChooserTest, WithoutAPortalNothingIsAskedAndAnotherDialogIsNeeded) {
    const auto portal = chooser();
    EXPECT_FALSE(portal->available());
    EXPECT_EQ(portal->saveFile({}, pngRequest()), std::nullopt);
    EXPECT_EQ(fake->calls, 0);
}

TEST_F(PortalChooserTest, AsksForOnePngFileInTheProposedFolder) {
    offer();
    fake->results = {
        {QStringLiteral("uris"), QStringList{QStringLiteral("file:///home/u/Pictures/Mine.png")}}};
    const auto portal = chooser();
    ASSERT_TRUE(portal->available());
    EXPECT_EQ(portal->saveFile(QStringLiteral("x11:1a00003"), pngRequest()),
              QStringLiteral("/home/u/Pictures/Mine.png"));
    EXPECT_EQ(fake->title, QStringLiteral("Save Image"));
    EXPECT_EQ(fake->options.value(QStringLiteral("current_name")).toString(),
              QStringLiteral("Clackwave-20261218.png"));
    EXPECT_EQ(fake->options.value(QStringLiteral("current_folder")).toByteArray(),
              QByteArray("/tmp\0", 5));
    EXPECT_EQ(qvariant_cast<QDBusArgument>(fake->options.value(QStringLiteral("filters")))
                  .currentSignature(),
              QStringLiteral("a(sa(us))"));
    EXPECT_TRUE(fake->options.value(QStringLiteral("modal")).toBool());
}

// Whatever the portal says, only one local absolute file is ever taken; anything else is a
// cancel, never a path to write to.
TEST_F(PortalChooserTest, OnlyASingleLocalFileIsTakenFromAnAnswer) {
    struct Case {
        const char* name;
        uint response;
        QVariant uris;
        QString expected;
    };
    const auto list = [](std::initializer_list<const char*> uris) {
        QStringList strings;
        for (const char* uri : uris) {
            strings.append(QString::fromUtf8(uri));
        }
        return QVariant(strings);
    };
    const std::vector<Case> cases = {
        {"a file", 0, list({"file:///tmp/a%20b.png"}), QStringLiteral("/tmp/a b.png")},
        {"a file on localhost", 0, list({"file://localhost/tmp/a.png"}),
         QStringLiteral("/tmp/a.png")},
        {"cancelled", 1, list({"file:///tmp/a.png"}), QString()},
        {"ended some other way", 2, list({"file:///tmp/a.png"}), QString()},
        {"no file", 0, list({}), QString()},
        {"two files", 0, list({"file:///tmp/a.png", "file:///tmp/b.png"}), QString()},
        {"a web address", 0, list({"https://example.com/a.png"}), QString()},
        {"a file on another host", 0, list({"file://elsewhere/tmp/a.png"}), QString()},
        {"a relative file", 0, list({"file:a.png"}), QString()},
        {"a folder", 0, list({"file:///tmp/"}), QString()},
        {"a string, not a list", 0, QStringLiteral("file:///tmp/a.png"), QString()},
        {"no uris at all", 0, QVariant(), QString()},
    };
    offer();
    const auto portal = chooser();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->response = c.response;
        fake->results.clear();
        if (c.uris.isValid()) {
            fake->results.insert(QStringLiteral("uris"), c.uris);
        }
        EXPECT_EQ(portal->saveFile({}, pngRequest()), c.expected);
    }
}

TEST_F(PortalChooserTest, APortalThatRefusesOrGoesAwayLeavesTheChoiceToAnotherDialog) {
    for (const auto behaviour :
         {FakeFileChooser::Behaviour::refuse, FakeFileChooser::Behaviour::vanish}) {
        offer();
        fake->behaviour = behaviour;
        const auto portal = chooser();
        ASSERT_TRUE(portal->available());
        EXPECT_EQ(portal->saveFile({}, pngRequest()), std::nullopt);
        EXPECT_EQ(fake->calls, 1);
        TearDown();
        fake->calls = 0;
    }
}

// Where no portal helps, Qt's own dialog is shown: in the Chinese panel its every text is
// Chinese (Qt's translations loaded), and it is dark like the window it opens over.
TEST(QtSaveDialog, SpeaksThePanelsLanguageAndIsDark) {
    AppLanguage::overrideForTesting(true);
    ASSERT_TRUE(StandardTexts::install())
        << "no qtbase_zh_CN.qm in " << StandardTexts::folder().toStdString();
    SaveFileRequest request = pngRequest();
    request.title = AppLanguage::text("保存图片", "Save Image");
    const auto dialog = SaveFileDialog::makeQtDialog(request);
    dialog->show();

    const QRegularExpression chinese(QStringLiteral("\\p{Han}"));
    QStringList texts;
    for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
        texts.append(button->text());
    }
    ASSERT_EQ(texts.size(), 2);  // Save and Cancel
    for (const char* label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        const auto* found = dialog->findChild<QLabel*>(QString::fromLatin1(label));
        ASSERT_NE(found, nullptr) << label;
        texts.append(found->text());
    }
    texts.append(dialog->windowTitle());
    for (const QString& text : texts) {
        EXPECT_TRUE(text.contains(chinese)) << text.toStdString();
        for (const char* english : {"Save", "Cancel", "Look in", "File name", "Files of type"}) {
            EXPECT_FALSE(text.contains(QString::fromLatin1(english))) << text.toStdString();
        }
    }
    EXPECT_LT(dialog->palette().color(QPalette::Window).lightness(), 60);
    EXPECT_GT(dialog->palette().color(QPalette::WindowText).lightness(), 200);
    dialog->reject();
}

}  // namespace

#include "test_save_dialog.moc"
