/*
 * Builds the tooltip lines for a stream joined from pieces: a count line, at most kListedFiles
 * piece names, a line counting the rest, and a count of missing pieces when any are absent.
 */
#include "search/StreamRows.h"

#include "media/Medium.h"

#include <QCoreApplication>

QStringList StreamPiecesText(const MediumLayout& medium) {
    QStringList lines;
    lines << QCoreApplication::translate("StreamRows", "Соединён из %n частей:", "", medium.joinedPieces);
    // For example, 55 pieces list the first 40, then "и ещё 15 файлов".
    const qsizetype listed = std::min<qsizetype>(medium.pieces.size(), kListedFiles);
    lines << medium.pieces.mid(0, listed);
    if (medium.pieces.size() > listed)
        lines << QCoreApplication::translate("StreamRows", "и ещё %n файлов", "",
                                             int(medium.pieces.size() - listed));
    if (medium.missingPieces > 0)
        lines << QCoreApplication::translate("StreamRows", "Частей нет в кэше: %n", "", medium.missingPieces);
    return lines;
}
