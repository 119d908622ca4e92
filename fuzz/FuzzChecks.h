#pragma once

#include <QByteArrayView>
#include <QString>

// The properties the fuzz targets check, shared with the test that replays their findings. Each takes
// one input as libFuzzer hands it over and returns an empty text when every property holds, otherwise
// what went wrong.

// The settings file: every read kind over the keys present, a re-read of the written file, and writes
// of each kind that must read back as written without touching any other key.
QString CheckIniFileInput(QByteArrayView data);

// The ID3v1 tag of a file (or of a cache entry's body): the fields it reads, the same fields after the
// tag is written to another file and read back, and the file name proposed from the tags.
QString CheckId3v1Input(QByteArrayView data);

// The extension mask against a plain reference implementation of its three meanings.
QString CheckExtensionMaskInput(QByteArrayView data);

// The name path end to end: an address or tag bytes (ID3v1, ID3v2 of each version) in, the proposed
// name and its numbered forms out. Each is a single file name of at most 255 bytes of valid UTF-8 in
// NFC, without a control, an invisible character, a private-use escape or a look-alike's original, not
// hidden, not an option, and sanitising it again changes nothing.
QString CheckProposedNameInput(QByteArrayView data);

// The ID3v2 name reader on any bytes: texts within their limit, the same names read through the window
// as from memory in one piece. Run under a memory limit (scripts/fuzz.sh).
QString CheckId3v2Input(QByteArrayView data);

// Playlists, manifests and addresses of stream pieces: the bytes as an HLS media playlist, a DASH
// manifest, a slice's and a numbered segment's address. Every list stays within its limit, every address
// named is one, a byte range is a range, and a key is never longer than its address.
QString CheckStreamListsInput(QByteArrayView data);

// The media facts readers on any bytes as each type's content (the first byte chooses the type): every
// read inside the content and the bytes read within their bound, a duration one a medium can have, a
// picture size in range, a codec name of plain text; and the bytes as a cache key give a site that is a
// host.
QString CheckMediaFactsInput(QByteArrayView data);
