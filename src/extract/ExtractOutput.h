#pragma once

#include <QString>

#include <cstdio>
#include <optional>

struct RecognisedContent;

// What --extract prints for each medium it saved (or, in a dry run, would save).
struct SavedMedium {
    enum class Extent { Whole, Partial };
    QString type;
    qint64 size = 0; // of the saved file
    QString name;    // the saved name, in the destination
    QString source;  // the found file's path
    QString address; // the web address of a cache entry; empty for other files
    Extent extent = Extent::Whole;
    std::optional<double> duration; // seconds, where the container says it
    QString site;                   // the site it was fetched for; empty when not known
};

// Whether a medium's content is the whole of what the server sent. The one place that decides it.
SavedMedium::Extent ContentExtent(const RecognisedContent& content);

// The lines of --extract's standard output. A line per medium, either four tab-separated fields (type,
// size, saved name, source; in the names a backslash is written "\\", and a control character or an
// invisible one "\xHH" or "\uHHHH", so that one medium is always one line and nothing reaches a terminal
// as a command) or one JSON object (type, size, name, source, address, extent, duration in seconds, site;
// address, duration and site are null when not known). Each line is flushed, so
// that output that cannot be written (a full device, a reader that went away) is known at once.
class ExtractOutput final {
public:
    ExtractOutput(std::FILE* out, std::FILE* err, bool json) : out_(out), err_(err), json_(json) {}

    // False when the output cannot be written any more; error() then holds the reason.
    bool medium(const SavedMedium& medium);
    // The closing count: the last line of the text output; on standard error with JSON, so that the
    // output holds nothing but the objects.
    void count(const QString& text);
    // Flushes and checks the output once more; false with error() set when any of it was lost.
    bool finish();
    int error() const { return error_; }

    // A field of a text line as written.
    static QString EscapedField(const QString& text);
    // One JSON object, without its line end.
    static QByteArray JsonLine(const SavedMedium& medium);

private:
    bool write(std::FILE* stream, const QByteArray& bytes);

    std::FILE* out_;
    std::FILE* err_;
    bool json_;
    int error_ = 0;
};
