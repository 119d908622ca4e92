#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>

class MainForm;

// The four filter texts the extension history starts with.
const QStringList& DefaultExtLists();

// The settings file: read into the window's controls while it is created, written from them when it is
// destroyed, and deleted and read again on a reset.
class SettingsStore final : public QObject {
    Q_DECLARE_TR_FUNCTIONS(SettingsStore)

public:
    explicit SettingsStore(MainForm& form);

    // Reads the file named by ConfigFileName into the controls and FirstStart, in an order where each
    // control's handlers leave the window consistent; a first start also adds the standard cache folders.
    void LoadSettings();
    // Writes every setting; a failure shows the error box naming the file and leaves the old file.
    void SaveSettings();
    // "Сброс настроек": after a confirmation, deletes the file and reads the defaults.
    void bEraseOptionsClick();

private:
    MainForm& f_;
};
