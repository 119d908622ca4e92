/*
 * Decides which files deleting a result row removes: the row's file, a sparse entry's pieces, or
 * those pieces of an assembled stream that no other listed stream holds, once confirmed.
 */
#include "fileops/StreamDeletion.h"

#include "core/MessageBox.h"
#include "media/AssembledMedia.h"
#include "media/FileContent.h"
#include "search/StreamRows.h"

QStringList StreamDeletion::FilesOfRow(QWidget* parent, const QString& path) {
    const auto stream = AssembledMedia::find(path);
    if (!stream) {
        // A Chromium sparse entry's ranges file holds its medium's bytes: it goes with its "_0", or it
        // would stay behind as a file of its own.
        const ContentReader reader(path);
        return reader.medium().sparse ? reader.medium().pieces : QStringList{path};
    }
    // A one-piece stream is just its file and is deleted without a question.
    if (stream->layout.pieces.size() <= 1) return {path};
    const QStringList& pieces = stream->layout.pieces;
    QStringList own;
    for (const QString& piece : pieces) {
        // Pieces shared with another listed stream stay, keeping that stream whole.
        if (!AssembledMedia::heldByAnother(path, piece)) own << piece;
    }
    // Only kListedFiles names are shown and the rest are counted; with a limit of 10, 12 own
    // pieces list 10 names and "2 more".
    QStringList listed = own.mid(0, kListedFiles);
    if (own.size() > kListedFiles)
        listed << QCoreApplication::translate("StreamRows", "и ещё %n файлов", "",
                                              int(own.size() - kListedFiles));
    QString text =
        tr("Это видео или звук, соединённый из %n файлов кэша. Удалить их все?\n\n%1", "", int(pieces.size()))
            .arg(listed.join(u'\n'));
    if (own.size() < pieces.size())
        text += u"\n\n" + tr("%n из них нужны и другому видео или звуку в списке: они останутся.", "",
                             int(pieces.size() - own.size()));
    if (MessageBox::show(parent, text, tr("Подтверждение"), MessageBox::Buttons::OkCancel) !=
        MessageBox::Answer::Ok)
        return {};
    return own;
}
