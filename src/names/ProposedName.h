#pragma once

#include <QString>

class ContentReader;
class Id3v1Tag;
struct RecognisedContent;

// The names the program proposes for a found file, from its tags and from the web address it was
// cached from. Widget-free, so that an extraction without a display proposes the same names.

// "Artist - Title.mp3" (or whichever of the two the content's ID3v1 tag holds, then ".mp3"). When the
// ID3v1 tag has neither, the same from the ID3v2 tag at the start of the content (names/Id3v2NameReader.h).
// Empty without either. Sanitised as text from the web and fitted into 255 bytes (names/NameSanitizer.h).
// The tag object keeps the content's ID3v1 tag afterwards.
QString TagDerivedName(Id3v1Tag& tag, const QString& path);
QString TagDerivedName(Id3v1Tag& tag, const ContentReader& content);

// Artist and title of the ID3v2 tag at the start of the content at path, in the form above; empty when
// there is no such tag or it holds neither.
QString Id3v2DerivedName(const QString& path);
QString Id3v2DerivedName(const ContentReader& content);

// The file name in a web address: its last path segment, percent-decoded, without query or fragment.
// Empty when the address has no host or no such segment.
QString AddressFileName(const QString& address);

// The name a recognised file is proposed: the base name + "." + the type's extension (its type text in
// lower case). The base name is that of the file name in the web address of a cache entry when it has
// one, of the file's own name otherwise; each sanitised as text of its origin (names/NameSanitizer.h) and
// fitted into 255 bytes. "_" stands for a base name that is empty.
QString TypedFileName(const QString& fileName, const QString& address, const QString& type);

// The address a recognised content is named after: a joined stream's playlist or manifest, or the
// common part of its segments' addresses; the entry's own address otherwise.
QString NamingAddress(const RecognisedContent& content);

// TagDerivedName: the name the type analysis gives an MP3 file.
QString TagProposedName(Id3v1Tag& tag, const QString& path);

// The name the window proposes for a recognised content after the search and the type analysis (empty
// when it is not recognised): for MP3 content, or a file called "*.mp3", the name from its tags when they
// give one other than the file's own name, otherwise TypedFileName. fileName is the found file's own name.
QString ProposedMediaName(Id3v1Tag& tag, const QString& path, const QString& fileName,
                          const RecognisedContent& content);
