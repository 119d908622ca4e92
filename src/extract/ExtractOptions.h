#pragma once

#include <QString>
#include <QStringList>

#include <limits>

// What `--extract` is asked to do: which files of the source folder are saved into the destination.
// The filters are those of the window's search criteria.
struct ExtractRequest {
    QString program;        // the program's name, for messages
    QString source;         // absolute and cleaned
    QString destination;    // absolute and cleaned
    QStringList types;      // type texts in upper case; empty: every recognised type
    qint64 minimumSize = 0; // bytes of the found file, as the window's size criterion
    qint64 boundSecs = std::numeric_limits<qint64>::min(); // files last written earlier are left out
    bool dryRun = false;
    bool writeTags = false;
    bool json = false;    // one JSON object per medium instead of the tab-separated line
    bool partial = false; // media kept only in part are saved as "<name> (partial).<ext>"
    // Watching (--watch): a medium not known to be whole is saved only once its files have not changed
    // for this many seconds; -1: a single run, which saves what it finds at once.
    qint64 quietSecs = -1;
};

// Every type text the type analysis gives.
QStringList RecognisedTypeTexts();

// The option parsers: an empty result means the text was read into the value, otherwise the result is
// the message for the user.
// "mp3,M4A, webm": known type texts separated by commas, in either case.
QString ParseTypeList(const QString& text, QStringList& types);
// A whole number of kilobytes (1024 bytes), not negative.
QString ParseMinimumSize(const QString& text, qint64& bytes);
// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM", local time, as the window's date criterion.
QString ParseNewerThan(const QString& text, qint64& boundSecs);
