/*
 * Turns the input into a web address or into a small file holding an ID3v1 or ID3v2 tag, runs the
 * naming path on it, and checks the name proposed. The numbered forms 2 and 99999 are checked too.
 * SavedNameProblem holds the rules every saved name keeps. Field, SyncSafe and TextTag build the
 * tag bytes. A single static MemoryFile carries every tag input to the reader by its path.
 */
#include "FuzzChecks.h"
#include "MemoryFile.h"

#include "base/FileNameCodec.h"
#include "names/Id3v1Tag.h"
#include "names/Id3v2NameReader.h"
#include "names/NameSanitizer.h"
#include "names/ProposedName.h"

#include <QUrl>

#include <cstring>

namespace {

QString Shown(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return u'"' + out + u'"';
}

// What a saved name must be, whatever the input; empty when it is.
QString SavedNameProblem(const QString& name, const QString& dotExtension) {
    // An empty name means nothing was proposed, which is accepted.
    if (name.isEmpty()) return {};
    if (!name.endsWith(dotExtension)) return QStringLiteral("without its extension: ") + Shown(name);
    const QByteArray bytes = FileNameCodec::encode(name);
    if (bytes.size() > kMaxNameBytes) return QStringLiteral("longer than 255 bytes: ") + Shown(name);
    // The bytes on disk must be exactly the name's UTF-8 and must decode back to the same name.
    if (bytes != name.toUtf8() || QString::fromUtf8(bytes) != name)
        return QStringLiteral("not valid UTF-8 on disk: ") + Shown(name);
    if (name != name.normalized(QString::NormalizationForm_C))
        return QStringLiteral("not in NFC: ") + Shown(name);
    if (name.front() == u'.' || name.front() == u'-' || name.front() == u' ')
        return QStringLiteral("hidden or like an option: ") + Shown(name);
    if (name.contains(QStringLiteral("  "))) return QStringLiteral("a run of blanks: ") + Shown(name);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // A high surrogate followed by a low one is a valid pair, and both are skipped. A lone
        // surrogate of either kind falls through and is reported by isSurrogate below.
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        if (IsHiddenOrControl(u) || c.isSurrogate() || (u >= 0xF780 && u <= 0xF7FF) ||
            QStringView(u"/\\?:\"<>|").contains(c))
            return QStringLiteral("a forbidden character U+%1 in ").arg(uint(u), 4, 16, QLatin1Char('0')) +
                   Shown(name);
    }
    // Sanitising a good name once more must return it unchanged.
    if (SanitizedName(name, NameOrigin::OnDisk) != name) return QStringLiteral("not stable: ") + Shown(name);
    return {};
}

// Stops at the first problem. The numbered forms are checked only when the name itself passed and
// is not empty.
QString ProposedAndNumberedProblem(const QString& name, const QString& dotExtension) {
    QString problem = SavedNameProblem(name, dotExtension);
    for (const int n : {2, 99999}) {
        if (problem.isEmpty() && !name.isEmpty())
            problem = SavedNameProblem(NumberedName(name, n), dotExtension);
    }
    return problem;
}

// Takes the first size bytes and pads them with zero bytes to exactly size: 5 input bytes in a
// 30-byte field give 5 bytes and 25 zeros.
QByteArray Field(QByteArrayView bytes, qsizetype size) {
    return bytes.first(std::min(bytes.size(), size)).toByteArray().leftJustified(size, '\0');
}

// Seven bits per byte, most significant first: 200 = 1·128 + 72 gives 00 00 01 48.
QByteArray SyncSafe(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[3 - i] = char((v >> (7 * i)) & 0x7F);
    return b;
}

// A text frame of the version holding the bytes, in a tag of its own.
QByteArray TextTag(int version, QByteArrayView text) {
    QByteArray frame;
    // Version 2 uses a three-letter frame id, a 3-byte size and no flags. Version 3 uses a plain
    // 4-byte big-endian size, version 4 a sync-safe one, and both are followed by two zero flag
    // bytes.
    if (version == 2) {
        frame = "TT2" + QByteArray(1, char(text.size() >> 16)) + char(text.size() >> 8) + char(text.size());
    } else {
        frame = "TIT2" +
                (version == 3 ? QByteArray(1, char(text.size() >> 24)) + char(text.size() >> 16) +
                                    char(text.size() >> 8) + char(text.size())
                              : SyncSafe(quint32(text.size()))) +
                QByteArray(2, '\0');
    }
    frame += text.toByteArray();
    // Tag header: "ID3", the version, revision 0, flags 0, then the frame's length in sync-safe
    // form.
    return "ID3" + QByteArray(1, char(version)) + '\0' + '\0' + SyncSafe(quint32(frame.size())) + frame;
}

} // namespace

QString CheckProposedNameInput(QByteArrayView data) {
    if (data.isEmpty()) return {};
    // Mode 0 is an address and mode 1 an ID3v1 tag. Modes 2 to 4 are ID3v2 of that version, so a
    // first byte of 7 gives mode 2, ID3v2.2.
    const int mode = uchar(data[0]) % 5;
    const QByteArrayView rest = data.sliced(1);
    if (mode == 0) {
        // The last segment of an address, every byte percent-encoded as a website may send it.
        const QByteArray address = "https://a.test/dir/" + rest.toByteArray().toPercentEncoding() + ".webm";
        // The proposed name must keep ".webm", the extension the type WEBM stands for here.
        return ProposedAndNumberedProblem(TypedFileName(QStringLiteral("0123456789abcdef_0"),
                                                        QString::fromUtf8(address), QStringLiteral("WEBM")),
                                          QStringLiteral(".webm"));
    }
    QByteArray content;
    // 3 + 30 + 30 + 64 + 1 = 128 bytes from "TAG" onward: title from the first 30 input bytes,
    // artist from the next 30.
    if (mode == 1) {
        // An ID3v1 tag: title and artist from the input.
        content = QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(200, '\0') + "TAG" + Field(rest, 30) +
                  Field(rest.size() > 30 ? rest.sliced(30) : QByteArrayView(), 30) + QByteArray(64, '\0') +
                  '\xFF';
    } else {
        // A text frame of ID3v2.2, 2.3 or 2.4 with the input as its encoding byte and text.
        content = TextTag(mode, rest) + QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(200, '\0');
    }
    // Static, so every input reuses one descriptor. fill truncates first, so no bytes of an
    // earlier, longer input remain.
    static MemoryFile file;
    if (!file.fill(content)) return QStringLiteral("cannot write the input to a memory file");
    Id3v1Tag tag;
    return ProposedAndNumberedProblem(TagProposedName(tag, file.path()), QStringLiteral(".mp3"));
}

QString CheckId3v2Input(QByteArrayView data) {
    const QByteArray content = data.toByteArray();
    QString outside;
    const Id3v2Names names = ReadId3v2Names(content.size(), [&](qint64 offset, qint64 count, char* out) {
        if (offset < 0 || count < 0 || offset + count > content.size()) {
            outside =
                QStringLiteral("asked for %1 bytes at %2 of %3").arg(count).arg(offset).arg(content.size());
            return false;
        }
        std::memcpy(out, content.constData() + offset, size_t(count));
        return true;
    });
    // A read outside the bytes is reported before the texts are looked at.
    if (!outside.isEmpty()) return outside;
    for (const QString* text : {&names.artist, &names.title}) {
        // Several values joined by " / " can be a little longer than the bytes they came from.
        if (text->size() > 2 * kId3v2TextLimit)
            return QStringLiteral("a text of %1 characters").arg(text->size());
    }
    // Reading from memory in one piece must give the same names as reading through the callback.
    const Id3v2Names again = ReadId3v2Names(content);
    if (again.artist != names.artist || again.title != names.title)
        return QStringLiteral("two readings differ");
    return {};
}
