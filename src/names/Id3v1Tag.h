#pragma once

#include <QString>

class ContentReader;

// The one ID3v1 tag object of the program: filled from a file, edited, written back to a file.
// Texts are kept in the Windows-1251 code page inside the file. A file that cannot be opened or holds
// no tag leaves the object as it was (callers clear it first), and no failure ever throws.
class Id3v1Tag final {
public:
    Id3v1Tag();

    // Empties every field: texts empty, genre 255 (none), track 0.
    void clear();
    // Copies the file's ID3v1 tag into the object; false when the file has none or cannot be read.
    bool load(const QString& path);
    // The same from content already open (the file, or a cache entry's body).
    bool load(const ContentReader& content);
    // Writes the object as the file's ID3v1 tag, keeping its other tags and its audio.
    bool save(const QString& path) const;
    // The same through a file open for reading and writing (a copy before it has its name): the tag at
    // its end is loaded, or the object written over it or appended. Only the last 128 bytes are read.
    bool load(int fd);
    int saveInto(int fd) const; // 0 or errno

    QString title() const { return title_; }
    QString artist() const { return artist_; }
    QString album() const { return album_; }
    QString year() const { return year_; }
    QString comment() const { return comment_; }
    int track() const { return track_; }
    int genre() const { return genre_; }

    void setTitle(const QString& text) { title_ = text; }
    void setArtist(const QString& text) { artist_ = text; }
    void setAlbum(const QString& text) { album_ = text; }
    void setYear(const QString& text) { year_ = text; }
    void setComment(const QString& text) { comment_ = text; }
    void setTrack(int track) { track_ = track; }
    void setGenre(int genre) { genre_ = genre; }

private:
    bool loadBlock(const char* block);

    QString title_, artist_, album_, year_, comment_;
    int track_ = 0;
    int genre_ = 255;
};
