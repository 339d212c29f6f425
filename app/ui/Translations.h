#pragma once
// Every text the program shows is Japanese, so Qt's own texts (the edit controls' right-click
// menus, the standard buttons) are shown in Japanese too, whatever the system's language.
class QCoreApplication;

// Loads Qt's Japanese translations into the application. False when they are not installed
// (the Debian package qt6-translations-l10n); Qt's texts then stay in English.
bool InstallJapaneseQtTranslations(QCoreApplication& application);
