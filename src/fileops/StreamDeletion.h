#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QWidget;

// "Удалить" on a row: the files that go with it. A row of its own file is that file, a Chromium sparse
// entry's row its "_0" and its ranges file; the row of a stream joined from pieces (media/AssembledMedia.h)
// stands for every piece, and none of the browser's files is deleted unless the user confirms the list of
// them. A piece that another listed stream is made of too (an init segment two lists name) stays.
class StreamDeletion final {
    Q_DECLARE_TR_FUNCTIONS(StreamDeletion)

public:
    // The files to delete for the row of the file at path; empty when the user declined.
    static QStringList FilesOfRow(QWidget* parent, const QString& path);
};
