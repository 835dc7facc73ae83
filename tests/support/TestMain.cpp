#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

// Every test binary runs inside one QApplication (offscreen in CTest), so that timers, painting,
// fonts and widgets behave as in the application.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Anything that reaches for the user's own store (shared singletons) gets a throwaway one.
    QTemporaryDir configDir;
    qputenv("CLACKWAVE_CONFIG_DIR", configDir.path().toUtf8());
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
