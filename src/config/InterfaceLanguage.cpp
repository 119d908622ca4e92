/*
 * Chooses the interface language from a stored setting or the system's preferred languages, and
 * installs the matching translators into the application. One process-wide record keeps the chosen
 * language and owns the translators. Each call to InstallInterfaceLanguage removes and destroys
 * the previous ones before loading and installing the new ones.
 */
#include "config/InterfaceLanguage.h"

#include "base/IniFile.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace {
// Owns the installed translators; they must outlive their installation, because the application
// holds them only by pointer.
struct InstalledLanguage {
    InterfaceLanguage language = InterfaceLanguage::Russian;
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> qt;
};
// Created on first use, so before any install the language reads as Russian.
InstalledLanguage& Installed() {
    static InstalledLanguage installed;
    return installed;
}

// A translator with the first of the files that loads, or none.
std::unique_ptr<QTranslator> LoadedTranslator(const QStringList& files) {
    auto translator = std::make_unique<QTranslator>();
    for (const QString& file : files) {
        if (translator->load(file)) return translator;
    }
    // Null when no file loads; the caller then installs nothing for this catalogue.
    return nullptr;
}
} // namespace

InterfaceLanguage LanguageOfPreferences(const QStringList& uiLanguages) {
    for (const QString& name : uiLanguages) {
        // Keeps the language part only: "en-US" gives "en" and "ru_RU" gives "ru"; "pt-BR" gives
        // "pt", which matches neither, so the next entry is tried.
        const QString language = name.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (language == QStringLiteral("ru")) return InterfaceLanguage::Russian;
        if (language == QStringLiteral("en")) return InterfaceLanguage::English;
    }
    return InterfaceLanguage::Russian;
}

InterfaceLanguage LanguageOfSetting(const QString& stored, const QStringList& uiLanguages) {
    // "EN" also matches; an empty or unknown value falls through to the system's preferences.
    if (stored.compare(QStringLiteral("ru"), Qt::CaseInsensitive) == 0) return InterfaceLanguage::Russian;
    if (stored.compare(QStringLiteral("en"), Qt::CaseInsensitive) == 0) return InterfaceLanguage::English;
    return LanguageOfPreferences(uiLanguages);
}

QString SettingOfLanguage(InterfaceLanguage language) {
    return language == InterfaceLanguage::English ? QStringLiteral("en") : QStringLiteral("ru");
}

void InstallInterfaceLanguage(InterfaceLanguage language) {
    InstalledLanguage& installed = Installed();
    // Removed from the application before the resets below destroy them.
    for (auto* translator : {installed.program.get(), installed.qt.get()}) {
        if (translator) QCoreApplication::removeTranslator(translator);
    }
    installed.program.reset();
    installed.qt.reset();
    installed.language = language;

    const QString code = SettingOfLanguage(language);
    installed.program = LoadedTranslator({QStringLiteral(":/i18n/trovegleaner_") + code});
    // Qt speaks English by itself; for Russian its catalogue of the standard dialogs and buttons.
    if (language == InterfaceLanguage::Russian) {
        // "qt_ru" is tried before "qtbase_ru"; only the first that loads is kept.
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u'/';
        installed.qt =
            LoadedTranslator({folder + QStringLiteral("qt_ru"), folder + QStringLiteral("qtbase_ru")});
    }
    // Qt searches the most recently installed translator first, so the Qt catalogue is consulted
    // before the program's.
    for (auto* translator : {installed.program.get(), installed.qt.get()}) {
        if (translator) QCoreApplication::installTranslator(translator);
    }
}

InterfaceLanguage CurrentInterfaceLanguage() {
    return Installed().language;
}

void InstallLanguageOfSettingsFile(const QString& settingsFile) {
    const IniFile ini(settingsFile);
    // A missing key reads as empty, which selects the system's preferences.
    const QString stored = ini.readString(QStringLiteral("Options"), QStringLiteral("Language"), QString());
    InstallInterfaceLanguage(LanguageOfSetting(stored, QLocale::system().uiLanguages()));
}
