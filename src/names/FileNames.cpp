/*
 * Thin name helpers: sanitising in place through SanitizedName, splitting names and "Artist -
 * Title" texts, checking that a name is one plain entry, ending a folder path in "/", and finding
 * a numbered name that neither the taken set nor the disk holds.
 */
#include "names/FileNames.h"

#include "base/FileNameCodec.h"

#include <cerrno>
#include <sys/stat.h>

void SanitizeFileName(QString& text, NameOrigin origin) {
    text = SanitizedName(text, origin);
}

SplitName SplitFileName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // Without a dot the whole name is the base; "track.MP3" gives "track" and "mp3", and ".hidden"
    // gives an empty base.
    if (dot < 0) return {name, QString()};
    return {name.left(dot), name.mid(dot + 1).toLower()};
}

namespace {
// Blanks and control characters (codes up to 32) at either end are dropped.
QString TrimControls(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    return text.mid(first, last - first).toString();
}
} // namespace

ArtistTitle SplitArtistTitle(const QString& text) {
    // Only the first dash splits: "A - B - C" gives artist "A" and title "B - C"; without a dash
    // the whole text is the title.
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0) return {QString(), TrimControls(text)};
    return {TrimControls(QStringView(text).left(dash)), TrimControls(QStringView(text).mid(dash + 1))};
}

bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) &&
           name != QStringLiteral(".") && name != QStringLiteral("..");
}

QString WithTrailingBackslash(const QString& path) {
    if (path.isEmpty()) return QStringLiteral("/tmp/");
    if (path.endsWith(u'/')) return path;
    return path + u'/';
}

QString FreeFileName(const QString& folder, const QString& name, const QSet<QString>& taken) {
    constexpr int kMaxNumber = 100000;
    for (int n = 1; n <= kMaxNumber; ++n) {
        const QString candidate = NumberedName(name, n);
        if (taken.contains(folder + candidate)) continue;
        // Anything under the name counts, a link leading nowhere too.
        const QByteArray path = FileNameCodec::encode(folder + candidate);
        struct stat st {};
        // A candidate is free only when lstat fails with ENOENT; any other failure, such as a
        // denied permission, moves on to the next number.
        if (::lstat(path.constData(), &st) != 0 && errno == ENOENT) return candidate;
    }
    return {};
}
