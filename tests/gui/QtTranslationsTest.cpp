#include "gui/QtTranslations.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Qt's standard buttons (the file dialogs' and message boxes') speak Russian once the translation is in.
TEST(QtTranslations, QtsOwnButtonsSpeakRussian)
{
    QCoreApplication& app = *QCoreApplication::instance();
    ASSERT_TRUE(InstallQtTranslations(app)) << "Qt's Russian translation (qt6-translations-l10n) is missing";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Отмена");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "Перейти к:");
    // The other window tests read Qt's texts as they come.
    for (QTranslator* translator : app.findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancel");
}

} // namespace
