#pragma once

#include "names/Id3v1Tag.h"

#include <QString>
#include <memory>

// What the main window's handlers share beyond what the controls show.
struct SharedState {
    bool Searching = false;
    // Counts started searches, so that the levels of an older scan never go on once a newer one began.
    quint64 SearchGeneration = 0;
    QString SearchRoot;
    QString ConfigFileName;
    QString AppDataDir;
    QString StartDir;
    bool FirstStart = false;
    // The one ID3v1 tag object, reused for every file.
    std::unique_ptr<Id3v1Tag> TagHandle = std::make_unique<Id3v1Tag>();
    bool AnalyseDuringScan = false;
    int SortColumn = -1;
    bool SortAscending = true;
    int SavedTabIndex = 0;
    int RenameRow = -1;
    QString OrigBaseName;
    QString OrigExt;
    bool WasPlayingOnSwitch = false;
    bool PlayerLoaded = false;
    int PlayerPosition = 0;
    QString PlayerLengthText = QStringLiteral("0:00");
    QString PreviewCopyExt;
    bool SeekPending = false;
};
