// Test programs run with a Qt application object (windows on the offscreen platform) and settings in a
// private folder, so no test touches the user's configuration or needs a screen.
#include "support/TestSettings.h"

#include "database/DataModules.h"
#include "database/DbConnection.h"

#include <QCoreApplication>
#ifdef MOX_TEST_WIDGETS
#include <QApplication>
#endif

#include <gtest/gtest.h>

#include <cstdio>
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
    // The data modules the tests used are closed here, not by a static destructor after main; no other
    // connection may be left open either.
    ReleaseDataModules();
    if (const int open = OpenAttachmentCount(); open != 0) {
        std::fprintf(stderr, "%d database attachment(s) still open after the tests\n", open);
        return 1;
    }
    return result;
}
