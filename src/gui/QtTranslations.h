#pragma once
// Qt's own texts (the buttons and labels of its file dialogs and message boxes) in Russian, like the
// rest of the program.

class QCoreApplication;

// Installs Qt's Russian translation on the application. False when the translation is not installed on
// this machine (Qt's texts then stay in English).
bool InstallQtTranslations(QCoreApplication& app);
