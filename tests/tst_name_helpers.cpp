/*
 * Exercises the file-name and text helpers with Qt's data-driven tests: each slot ending in _data
 * builds a table with addColumn and newRow, and QtTest runs the slot of the same name once per
 * row, reading the columns through QFETCH or QTEST. The helpers are plain functions and small
 * classes that need no window, so the program runs under QTEST_APPLESS_MAIN. The rows cover
 * sanitising names from the web and from disk, numbering names within 255 UTF-8 bytes, splitting
 * names and "artist - title" text, extension masks and the byte-keeping file-name codec. They also
 * cover size, number and date text, time formats, attribute letters and Windows-1251.
 */
#include "base/ExtensionMask.h"
#include "base/FileNameCodec.h"
#include "names/FileNames.h"
#include "names/NameSanitizer.h"
#include "base/RowText.h"
#include "base/Windows1251.h"

#include <QTest>

// The class has no fields, so no row depends on another row or on the order the slots run in.
class NameHelpersTest : public QObject {
    Q_OBJECT
private slots:
    // The rows pin each replacement SanitizeFileName makes: ':' becomes ';', '?', both slashes and
    // tab become '_', '<' and '>' become '[' and ']', '|' becomes '#' and '"' becomes a single
    // quote. '*' and non-ASCII letters pass through unchanged.
    void sanitize_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("colon and question") << "a:b?c"
                                            << "a;b_c";
        QTest::newRow("brackets and bar") << "x<1>|y"
                                          << "x[1]#y";
        QTest::newRow("slashes and tab") << "a/b\\c\td"
                                         << "a_b_c_d";
        QTest::newRow("double quote") << "say \"hi\""
                                      << "say 'hi'";
        QTest::newRow("star stays") << "a*b.mp3"
                                    << "a*b.mp3";
        QTest::newRow("cyrillic stays") << "Ария - Штиль.mp3"
                                        << "Ария - Штиль.mp3";
    }
    void sanitize() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // SanitizeFileName changes its argument in place, so the fetched local is overwritten and
        // then compared.
        SanitizeFileName(input);
        QCOMPARE(input, expected);
    }

    // Every class of character a website may put into a name, from the web and from a name on disk.
    void sanitizeHostile_data() {
        QTest::addColumn<QString>("input");
        // fromWeb chooses NameOrigin::FromWeb or NameOrigin::OnDisk; only the escape-range rows
        // come out differently for the two.
        QTest::addColumn<bool>("fromWeb");
        QTest::addColumn<QString>("expected");
        // escape80 is one character from the range FileNameCodec::decode uses for bytes that are
        // not valid UTF-8 (see fileNameCodec_data). A name from disk keeps it, so that the name
        // can still be encoded back to the bytes it was read from.
        const QString escape80 = QString(QChar(0xF780));
        QTest::newRow("line feed, return, tab") << "a\nb\rc\td" << true << "a_b_c_d";
        // Each control character becomes its own '_'; the "[31m" after ESC is ordinary text and
        // stays.
        QTest::newRow("VT FF BEL ESC") << "a\vb\fc\ad\x1b[31m" << true << "a_b_c_d_[31m";
        QTest::newRow("NUL") << QString("abc") + QChar(0) + "def.webm" << true << "abc_def.webm";
        // Replacements are not merged: DEL and the C1 character 0x9B each give a '_', so "a\x7f"
        // plus 0x9B yields "a__".
        QTest::newRow("DEL and C1") << QString("a\x7f") + QChar(0x9B) + "b" + QChar(0x85) << true << "a__b_";
        QTest::newRow("line and paragraph separators")
            << QString("a") + QChar(0x2028) + "b" + QChar(0x2029) << true << "a_b_";
        // The direction override is dropped, not replaced, so the result holds the characters in
        // their stored order.
        QTest::newRow("right-to-left override")
            << QString("invoice_") + QChar(0x202E) + "fdp.exe" << true << "invoice_fdp.exe";
        // Isolates and direction marks are removed without a trace, leaving just "ab".
        QTest::newRow("isolates, marks, arabic mark")
            << QString(QChar(0x2066)) + "a" + QChar(0x2069) + QChar(0x200E) + "b" + QChar(0x200F) +
                   QChar(0x061C)
            << true << "ab";
        QTest::newRow("zero width and byte order mark")
            << QString("a") + QChar(0x200B) + "b" + QChar(0x200C) + QChar(0x200D) + "c" + QChar(0xFEFF)
            << true << "abc";
        // Names are brought to composed form: 'e' followed by the combining acute U+0301 becomes
        // the single U+00E9.
        QTest::newRow("decomposed becomes composed")
            << QString("e") + QChar(0x0301) + ".mp3" << true << QString(QChar(0xE9)) + ".mp3";
        // The zero-width space must be removed before composing; if it stayed, the accent could
        // not join the 'e'.
        QTest::newRow("zero width between letter and accent")
            << QString("e") + QChar(0x200B) + QChar(0x0301) << true << QString(QChar(0xE9));
        // A run of spaces and no-break spaces collapses into one ordinary space.
        QTest::newRow("blank runs") << "a  \u00a0 b   c" << true << "a b c";
        // A leading dot becomes '_' so the name is neither hidden nor "." or "..". Only the first
        // character changes, so "..webm" gives "_.webm".
        QTest::newRow("two dots") << "..webm" << true << "_.webm";
        QTest::newRow("hidden") << ".hidden.webm" << true << "_hidden.webm";
        // A leading '-' becomes '_' so the name cannot be read as a command option. "--help" keeps
        // its second dash because only the first character is changed.
        QTest::newRow("option-like") << "-rf.webm" << true << "_rf.webm";
        QTest::newRow("long option-like") << "--help.webm" << true << "_-help.webm";
        QTest::newRow("leading blank") << " a.mp3" << true << "_a.mp3";
        // Three blanks before the dot end as a single '_', after the blank run collapses and the
        // leading-blank rule applies.
        QTest::newRow("blanks then dot") << "   .x" << true << "_.x";
        // A name made only of removed characters comes out empty.
        QTest::newRow("only hidden characters") << QString(QChar(0x202E)) + QChar(0x200B) << true << "";
        QTest::newRow("escape from the web") << "a" + escape80 + "b" << true << "a_b";
        QTest::newRow("escape from disk stays") << "a" + escape80 + "b" << false << "a" + escape80 + "b";
        QTest::newRow("controls from disk too") << "a\nb" << false << "a_b";
        // An unpaired high surrogate becomes '_', while a valid pair, as in the next row, is kept
        // whole.
        QTest::newRow("lone surrogate") << QString("a") + QChar(0xD800) + "b" << true << "a_b";
        QTest::newRow("pair stays") << QString::fromUcs4(U"a\U0001F600b") << true
                                    << QString::fromUcs4(U"a\U0001F600b");
        // The look-alike replacements of sanitize() still apply when SanitizedName is used.
        QTest::newRow("look-alikes still") << "a:b?c/d" << true << "a;b_c_d";
    }
    void sanitizeHostile() {
        QFETCH(QString, input);
        QFETCH(bool, fromWeb);
        QFETCH(QString, expected);
        const QString once = SanitizedName(input, fromWeb ? NameOrigin::FromWeb : NameOrigin::OnDisk);
        QCOMPARE(once, expected);
        // A sanitised name is left as it is.
        QCOMPARE(SanitizedName(once, NameOrigin::OnDisk), once);
    }

    // A numbered name still fits into 255 bytes: the base is cut, at a character.
    void numberedName_data() {
        // NumberedName returns the name unchanged for number 1. From 2 on it puts " (n)" between
        // the base and the extension and cuts the base so the UTF-8 result stays within 255 bytes.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        // a251 + ".mp3" is exactly 255 bytes, the largest name that fits.
        const QString a251 = QString(251, u'a');
        const QString ya = QString(125, QChar(0x044F)); // 250 bytes of two-byte letters
        QTest::newRow("first") << "a.mp3" << 1 << "a.mp3";
        QTest::newRow("second") << "a.mp3" << 2 << "a (2).mp3";
        QTest::newRow("no extension") << "clip" << 3 << "clip (3)";
        // Unlike SplitFileName, a name that is only a leading dot and an extension gets its number
        // at the end.
        QTest::newRow("hidden without another dot") << ".cfg" << 2 << ".cfg (2)";
        // The base's trailing blank is dropped before " (2)", so no double space appears.
        QTest::newRow("base ending in a blank") << "Title .mp3" << 2 << "Title (2).mp3";
        // 246 'a', " b", " (2)" and ".mp3" make 256 bytes. The base is cut to 247 bytes, which
        // ends in a blank, and that blank is then dropped as in the row above, leaving 254 bytes.
        QTest::newRow("cut at a blank")
            << QString(246, u'a') + " b.mp3" << 2 << QString(246, u'a') + " (2).mp3";
        // 255 - 4 for ".mp3" - 4 for " (2)" leaves 247 bytes for the base.
        QTest::newRow("255 bytes") << a251 + ".mp3" << 2 << QString(247, u'a') + " (2).mp3";
        // " (100000)" takes 9 bytes, so the base gets 255 - 4 - 9 = 242.
        QTest::newRow("255 bytes, long number")
            << a251 + ".mp3" << 100000 << QString(242, u'a') + " (100000).mp3";
        // 250 + 4 + 4 would be 258 bytes. The 247 bytes left for the base hold 123 two-byte
        // letters (246 bytes), because a 124th would need 248.
        QTest::newRow("cut at a character") << ya + ".ogg" << 2 << QString(123, QChar(0x044F)) + " (2).ogg";
        // Each emoji is 4 UTF-8 bytes and two UTF-16 units. 62 + 47*4 = 250 bytes of base do not
        // fit in 247, so the last pair is dropped whole (62 + 46*4 = 246) rather than split
        // between its halves.
        QTest::newRow("cut before a pair")
            << QString(62, u'a') + QString::fromUcs4(U"\U0001F600").repeated(47) + ".ogg" << 2
            << QString(62, u'a') + QString::fromUcs4(U"\U0001F600").repeated(46) + " (2).ogg";
    }
    void numberedName() {
        QFETCH(QString, name);
        QFETCH(int, number);
        const QString numbered = NumberedName(name, number);
        QTEST(numbered, "expected");
        // Checks the byte limit directly, apart from the expected string.
        QVERIFY(numbered.toUtf8().size() <= 255);
    }

    // SplitFileName splits at the last dot and lower-cases the extension. With no dot, or with a
    // trailing dot, the extension is empty; a name that is only a leading dot and an extension
    // gets an empty base.
    void splitFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("ext");
        QTest::newRow("upper ext") << "Song.MP3"
                                   << "Song"
                                   << "mp3";
        QTest::newRow("two dots") << "a.b.c"
                                  << "a.b"
                                  << "c";
        QTest::newRow("double ext") << "a.mp3.mp3"
                                    << "a.mp3"
                                    << "mp3";
        QTest::newRow("no ext") << "noext"
                                << "noext"
                                << "";
        QTest::newRow("trailing dot") << "name."
                                      << "name"
                                      << "";
        QTest::newRow("dot file") << ".cfg"
                                  << ""
                                  << "cfg";
    }
    void splitFileName() {
        QFETCH(QString, name);
        const SplitName split = SplitFileName(name);
        QTEST(split.baseName, "base");
        QTEST(split.extension, "ext");
    }

    // SplitArtistTitle splits at the first dash, with or without blanks around it, and trims
    // blanks and control characters from both parts. With no dash, all the text is the title and
    // the artist stays empty.
    void splitArtistTitle_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "Artist - Title"
                               << "Artist"
                               << "Title";
        QTest::newRow("three parts") << "X - Y - Z"
                                     << "X"
                                     << "Y - Z";
        QTest::newRow("no dash") << "  Song\t"
                                 << ""
                                 << "Song";
        QTest::newRow("no blanks") << "A-B"
                                   << "A"
                                   << "B";
        QTest::newRow("empty artist") << " - Title"
                                      << ""
                                      << "Title";
        // The literal is split after "\x01" because a hex escape takes every following hex digit,
        // and 'A' would otherwise become part of the escape.
        QTest::newRow("control chars trimmed") << "\x01"
                                                  "A\x1f - B\n"
                                               << "A"
                                               << "B";
    }
    void splitArtistTitle() {
        QFETCH(QString, text);
        const ArtistTitle split = SplitArtistTitle(text);
        QTEST(split.artist, "artist");
        QTEST(split.title, "title");
    }

    // WithTrailingBackslash adds '/' only when it is missing, and turns an empty path into
    // "/tmp/".
    void trailingSlash_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("appends") << "/x"
                                 << "/x/";
        QTest::newRow("keeps") << "/x/"
                               << "/x/";
        QTest::newRow("empty") << ""
                               << "/tmp/";
    }
    void trailingSlash() {
        QFETCH(QString, path);
        QTEST(WithTrailingBackslash(path), "expected");
    }

    // ExtensionMask compares a wildcard pattern with a name's last extension, ignoring case. "*"
    // accepts any name; an empty pattern accepts only names with no extension, and a name that is
    // only a leading dot and an extension counts as having one.
    void extensionMask_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("star matches all") << "*"
                                          << "f_000123" << true;
        QTest::newRow("star matches dotted") << "*"
                                             << "a.b.c" << true;
        QTest::newRow("empty matches no ext") << ""
                                              << "f_000123" << true;
        QTest::newRow("empty rejects ext") << ""
                                           << "a.mp3" << false;
        QTest::newRow("empty rejects dot file") << ""
                                                << ".cfg" << false;
        QTest::newRow("case ignored") << "mp3"
                                      << "SONG.MP3" << true;
        QTest::newRow("other ext") << "mp3"
                                   << "song.flv" << false;
        // The pattern must cover the whole extension, and only the extension after the last dot is
        // compared.
        QTest::newRow("ext must end") << "mp3"
                                      << "song.mp3x" << false;
        QTest::newRow("last ext counts") << "mp3"
                                         << "a.mp3.tmp" << false;
        QTest::newRow("inner dot ok") << "mp3"
                                      << "a.b.mp3" << true;
        // '?' stands for exactly one character and '*' for any run, as in file-name wildcards.
        QTest::newRow("question mark") << "mp?"
                                       << "a.mp4" << true;
        QTest::newRow("ext wildcard") << "m*"
                                      << "a.mpeg" << true;
        QTest::newRow("cyrillic case") << "мп3"
                                       << "песня.МП3" << true;
        // Letters beyond the BMP are surrogate pairs in UTF-16: one character each, with their case.
        QTest::newRow("case beyond BMP")
            << QStringLiteral("\U00010428") << QStringLiteral("a.\U00010400") << true;
        QTest::newRow("question mark over pair") << "?" << QStringLiteral("a.\U0001F600") << true;
        QTest::newRow("question mark not two") << "??" << QStringLiteral("a.\U0001F600") << false;
    }
    void extensionMask() {
        QFETCH(QString, extension);
        QFETCH(QString, name);
        QTEST(ExtensionMask(extension).matches(name), "matches");
    }

    // FileNameCodec::decode turns a name's raw bytes into text, and encode must give back exactly
    // those bytes. Valid UTF-8 decodes normally, and each byte that cannot be decoded becomes one
    // character whose low byte is that byte, e.g. 0xEF becomes U+F7EF.
    void fileNameCodec_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("f_00012a") << "f_00012a";
        QTest::newRow("utf8") << QByteArray("\xd0\xbf\xd0\xb5\xd1\x81\xd0\xbd\xd1\x8f") << "песня";
        QTest::newRow("cp1251 bytes")
            << QByteArray("\xef\xe5\xf1.mp3") << QString::fromUtf16(u"\uF7EF\uF7E5\uF7F1.mp3");
        QTest::newRow("truncated sequence") << QByteArray("a\xd0") << QString::fromUtf16(u"a\uF7D0");
        // An overlong sequence counts as undecodable, so each of its bytes becomes a character of
        // its own.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QString::fromUtf16(u"\uF7C0\uF7AF");
        // A name that really holds a character of the escape range keeps its bytes as well.
        QTest::newRow("escape range in valid utf8")
            << QByteArray("a\xef\x9e\xa9") << QString::fromUtf16(u"a\uF7EF\uF79E\uF7A9");
    }
    void fileNameCodec() {
        QFETCH(QByteArray, raw);
        QFETCH(QString, shown);
        const QString decoded = FileNameCodec::decode(raw);
        QCOMPARE(decoded, shown);
        // Ordinary characters of the surrounding path are encoded as UTF-8, while the escape
        // characters from decoded turn back into their single bytes.
        QCOMPARE(FileNameCodec::encode(decoded), raw);
        // A path built around the name keeps its bytes too.
        QCOMPARE(FileNameCodec::encode(u"/tmp/папка/" + decoded),
                 QByteArray("/tmp/\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0/") + raw);
    }

    // SizeText rounds up to whole kilobytes of 1024 bytes: 0 gives "0 kb", 1 gives "1 kb", 1025
    // gives "2 kb" and 3 GiB gives 3 * 1048576 = 3145728 kb. qint64 carries sizes past the 32-bit
    // range.
    void sizeText_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << "0 kb";
        QTest::newRow("one byte") << qint64(1) << "1 kb";
        QTest::newRow("one kb") << qint64(1024) << "1 kb";
        QTest::newRow("just over") << qint64(1025) << "2 kb";
        QTest::newRow("3 GiB") << qint64(3) * 1024 * 1024 * 1024 << "3145728 kb";
    }
    void sizeText() {
        QFETCH(qint64, bytes);
        QTEST(SizeText(bytes), "text");
    }

    // ParseWholeNumber accepts leading blanks and a minus sign but no trailing text, and fails on
    // values beyond qint64.
    void wholeNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "100" << true << qint64(100);
        QTest::newRow("leading blanks") << "  7" << true << qint64(7);
        QTest::newRow("negative") << "-5" << true << qint64(-5);
        QTest::newRow("big") << "3145728" << true << qint64(3145728);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("letters") << "1o0" << false << qint64(0);
        QTest::newRow("trailing blank") << "10 " << false << qint64(0);
        QTest::newRow("too big") << "99999999999999999999" << false << qint64(0);
    }
    void wholeNumber() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        qint64 value = 0;
        QCOMPARE(ParseWholeNumber(text, value), ok);
        // The value is only checked when parsing succeeds; on failure its contents are not part of
        // the contract.
        if (ok) QTEST(value, "value");
    }

    void notAnInteger() { QCOMPARE(NotAnIntegerMessage("1x"), QString("'1x' is not a valid integer value")); }

    // DateTimeText leaves out the time at midnight, so there is no ':', and always contains the
    // year. ParseDateTimeText must read the text back to the same moment, seconds included, for
    // dates before 1980 and far ahead alike.
    void dateText_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<bool>("hasTime");
        QTest::newRow("afternoon") << QDateTime(QDate(2009, 3, 7), QTime(14, 5, 9)) << true;
        QTest::newRow("midnight") << QDateTime(QDate(2009, 3, 7), QTime(0, 0)) << false;
        QTest::newRow("before 1980") << QDateTime(QDate(1975, 12, 31), QTime(23, 59, 58)) << true;
        QTest::newRow("far future") << QDateTime(QDate(2099, 1, 2), QTime(1, 2, 3)) << true;
    }
    void dateText() {
        QFETCH(QDateTime, moment);
        QFETCH(bool, hasTime);
        const QString text = DateTimeText(moment);
        QCOMPARE(text.contains(u':'), hasTime);
        QVERIFY2(text.contains(QString::number(moment.date().year())), qPrintable(text));
        QCOMPARE(ParseDateTimeText(text), moment);
    }

    void timeFormatterAgreesWithQLocale_data() {
        QTest::addColumn<QString>("format");
        // The formats cover 24- and 12-hour clocks, AP/ap markers, quoted literal text, a doubled
        // quote, milliseconds and unpadded fields.
        for (const char* f : {"HH:mm:ss", "H:mm:ss", "h:mm:ss AP", "hh:mm ap", "H.mm.ss 'Uhr'", "HH'h'mm''",
                              "h:mm:ss.zzz", "h:mm:ss A", "h:mm a", "H:m:s"})
            QTest::newRow(f) << QString(f);
    }
    // TimeFormatter must give exactly what QLocale::toString gives, for each format, in three
    // locales. The test times are one second past midnight, single-digit fields with milliseconds,
    // noon, 13:00:59.999 across the AM/PM change, and the last second of the day.
    void timeFormatterAgreesWithQLocale() {
        QFETCH(QString, format);
        for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Russian), QLocale(QLocale::English)}) {
            const TimeFormatter formatter(format, locale);
            for (const QTime& t : {QTime(0, 0, 1), QTime(9, 5, 7, 42), QTime(12, 30), QTime(13, 0, 59, 999),
                                   QTime(23, 59, 59)})
                QCOMPARE(formatter.format(t), locale.toString(t, format));
        }
    }

    // AttributeLetters gives "R" and a space for read-only and "H" for hidden, so read-only alone
    // keeps a trailing blank and neither gives an empty string.
    void attributes() {
        QCOMPARE(AttributeLetters(false, false), QString());
        QCOMPARE(AttributeLetters(true, false), QString("R "));
        QCOMPARE(AttributeLetters(false, true), QString("H"));
        QCOMPARE(AttributeLetters(true, true), QString("R H"));
    }

    void windows1251() {
        const QString text = QStringLiteral("Ёжик в тумане №5 — «ok»");
        const QByteArray bytes = Windows1251::encode(text);
        // Windows-1251 stores one byte per character, so text whose characters all have a code
        // keeps its length.
        QCOMPARE(bytes.size(), text.size());
        QCOMPARE(bytes.at(0), char(0xA8)); // Ё
        QCOMPARE(Windows1251::decode(bytes.constData(), bytes.size()), text);
        // A character with no Windows-1251 code becomes '?'.
        QCOMPARE(Windows1251::encode(u"日"), QByteArray("?"));
    }
};

QTEST_APPLESS_MAIN(NameHelpersTest)
#include "tst_name_helpers.moc"
