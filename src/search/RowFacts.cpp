/*
 * Writes the outcome of a content analysis into a result row. PictureText describes a video's
 * picture from its size and codec. ShowMediaFacts fills the duration cell and the milliseconds it
 * sorts by, puts that description in the duration tooltip, sets the site cell and sets or clears
 * the caption's video role.
 */
#include "search/RowFacts.h"

#include "analysis/EntryProbe.h"
#include "media/MediaFacts.h"
#include "core/ResultRow.h"

#include <QTreeWidgetItem>

#include <cmath>

QString PictureText(const MediaFacts& facts) {
    if (!facts.hasVideo) return {};
    QStringList parts;
    // Dimensions appear only when both are positive, and the codec only when known; 1280, 720 and
    // "VP9" give "1280 × 720, VP9".
    if (facts.width > 0 && facts.height > 0)
        parts << QStringLiteral("%1 \u00D7 %2").arg(facts.width).arg(facts.height);
    if (!facts.videoCodec.isEmpty()) parts << facts.videoCodec;
    return parts.join(QStringLiteral(", "));
}

void ShowMediaFacts(QTreeWidgetItem* row, const ContentAnalysis& analysis) {
    const MediaFacts& facts = analysis.facts;
    // A missing, infinite, NaN or negative duration leaves the text empty and sorts by -1; 2.5
    // seconds shows its text and sorts by 2500.
    const bool known =
        facts.durationSeconds && std::isfinite(*facts.durationSeconds) && *facts.durationSeconds >= 0;
    ResultRow::SetDuration(row, known ? FormatDuration(facts.durationSeconds) : QString(),
                           known ? qint64(std::llround(*facts.durationSeconds * 1000.0)) : -1);
    row->setToolTip(ResultRow::ColumnOf(ResultRow::Duration), PictureText(facts));
    ResultRow::SetCell(row, ResultRow::Site, analysis.site);
    if (facts.hasVideo) {
        row->setData(ResultRow::kCaption, ResultRow::kVideoRole, true);
    } else if (row->data(ResultRow::kCaption, ResultRow::kVideoRole).isValid()) {
        row->setData(ResultRow::kCaption, ResultRow::kVideoRole, QVariant());
    }
}
