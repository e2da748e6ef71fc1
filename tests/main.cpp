// Test programs run with a Qt application object (windows on the offscreen platform) and settings in a
// private folder, so no test touches the user's configuration or needs a screen.
#include "support/TestSettings.h"

#include "database/DataModules.h"

#include <QCoreApplication>
#ifdef MOX_TEST_WIDGETS
#include <QApplication>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef MOX_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    UseTestSettingsFolder();
    ClearTestSettings();
    const int result = RUN_ALL_TESTS();
    // The data modules the tests used are closed here, not by a static destructor after main.
    ReleaseDataModules();
    return result;
}
