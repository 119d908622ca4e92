#pragma once

#include <QByteArray>
#include <QString>

// Today's audio and video files by the first bytes of their content (at most 64 are looked at):
// "M4A" (ISO media, "ftyp" at offset 4 with the major brand "M4A ", "M4B " or "M4P "), "MP4" (any other
// "ftyp"), "WEBM" and "MKV" (an EBML header whose DocType is "webm" or "matroska"), "OGG" ("OggS"),
// "FLAC" ("fLaC"), "WAV" ("RIFF" with "WAVE" at offset 8), "AAC" (an ADTS header: 12 sync bits, layer
// 00) and "MP3" for MPEG-2 and 2.5 Layer III frame headers (FF F3, FF F2, FF E3, FF E2). Bytes are
// compared as they are. Empty for anything else, pictures and pages included.
QString RecogniseModernType(const QByteArray& head);

// "TS", an MPEG transport stream (HLS segments and what is joined of them): the sync byte 0x47 at the start
// of each 188-byte packet, looked at in the first three (two in a file of two packets). Needs
// kTransportHeadSize bytes of the head; empty for anything else.
constexpr int kTransportPacketSize = 188;
constexpr int kTransportHeadSize = 2 * kTransportPacketSize + 1;
constexpr uchar kTransportSyncByte = 0x47;
QString RecogniseTransportStream(const QByteArray& head);

// Whether the type text is one of ISO media ("MP4", "M4A").
bool IsIsoMediaType(const QString& type);
