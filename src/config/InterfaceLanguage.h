#pragma once

#include <QString>
#include <QStringList>

// The language of the interface. Every text is written in Russian, the default; English comes from a
// translation.
enum class InterfaceLanguage { Russian, English };

// The first of the user's preferred languages (as QLocale::uiLanguages() lists them) that the program
// speaks; Russian when none is.
InterfaceLanguage LanguageOfPreferences(const QStringList& uiLanguages);
// The language the settings key "Language" asks for: "ru" or "en"; anything else (a file without the key)
// follows the system's preferences.
InterfaceLanguage LanguageOfSetting(const QString& stored, const QStringList& uiLanguages);
// The value of the settings key for a language chosen on the settings page; empty follows the system.
QString SettingOfLanguage(InterfaceLanguage language);

// Makes every later text speak the language: installs the program's translation and Qt's own (the standard
// dialogs and buttons), replacing those of an earlier call. Russian needs the program's translation too,
// for the plural forms of counts.
void InstallInterfaceLanguage(InterfaceLanguage language);
// The language installed last (Russian before any call).
InterfaceLanguage CurrentInterfaceLanguage();
// Reads the key "Language" of the settings file and installs the language it asks for.
void InstallLanguageOfSettingsFile(const QString& settingsFile);
