#pragma once

#include <QString>

// The one cleaning every name the program proposes or is given for a copy goes through. Addresses and
// tags are chosen by websites, so a name made from them must not carry anything that misleads a reader,
// breaks a line of output or is no longer the same name once written to disk.

// Where the text of a name came from. The private-use characters U+F780..U+F7FF stand for bytes of a name
// on disk that are not UTF-8 (FileNameCodec); only there they may stay, turned back into those bytes.
enum class NameOrigin {
    OnDisk,  // a file's own name, or text typed over it
    FromWeb, // a web address or a tag
};

// The longest file name, in bytes, a Linux file system takes.
constexpr qsizetype kMaxNameBytes = 255;
// What a number NumberedName adds takes at most (" (100000)"): room a name that must keep its end
// whole leaves free.
constexpr qsizetype kNumberRoom = 9;

// Every C0 and C1 control, DEL, U+2028 and U+2029 become "_"; bidirectional embeddings, overrides,
// isolates and marks and the zero-width characters are dropped; the characters a file name cannot hold
// get look-alike partners ("/" "\" "?" -> "_", ":" -> ";", "\"" -> "'", "<" ">" -> "[" "]", "|" -> "#");
// a lone surrogate becomes "_"; the text is put in Unicode NFC; a run of blanks becomes one blank; a
// leading ".", "-" or blank becomes "_". From the web, private-use escapes become "_" as well.
QString SanitizedName(QStringView text, NameOrigin origin);

// Base name and extension, with the base cut at a character so that the name fits in kMaxNameBytes.
QString FittingFileName(QStringView base, QStringView dotExtension);

// The sanitised base with the extension (".mp3", made by the program), fitted; empty when nothing of the
// base is left.
QString ProposedFileName(QStringView base, QStringView dotExtension, NameOrigin origin);

// "name.ext" with n > 1 gives "name (n).ext", the base cut at a character so that the numbered name still
// fits in kMaxNameBytes; a name without extension, or a hidden one without another dot, gets the number
// at its end.
QString NumberedName(const QString& name, int n);

// "name.ext" → "name (partial).ext": the name a medium kept only in part is saved under, the base cut so
// that the name fits in 255 bytes with room for the number (NumberedName) a taken name gets.
QString PartialMediumName(const QString& name);

// Whether SanitizedName replaces or drops the character for being a control, a line break or invisible:
// such characters are never written raw into a line of output either.
bool IsHiddenOrControl(char32_t c);
