#include <gtest/gtest.h>

#include <QApplication>

// Every test binary runs inside one QApplication (offscreen in CTest), so that timers, painting,
// fonts and widgets behave as in the application.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
