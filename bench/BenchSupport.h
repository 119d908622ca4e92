#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

// What the command line sets for every section.
struct BenchOptions {
    int repeats = 3;    // each figure is the best of this many runs
    double scale = 1.0; // multiplies the amount of work (files, rows) of every section
    QString only;       // when set, only figures whose name contains it are measured (for profiling)

    bool wants(const QString& figure) const { return only.isEmpty() || figure.contains(only); }
};

// A section measures one area and prints its table; false when one of its checks failed.
using SectionFunction = bool (*)(const BenchOptions&);

// One measured figure: how many items one run handled, and the time of every run.
struct Figure {
    QString name; // "section.case", e.g. "scan.search_all"
    qint64 count = 0;
    QString unit; // "files", "rows", ...
    std::vector<double> runsMs;
    QString note; // e.g. "ratio 3.1x bare walk"

    double bestMs() const;
    double perSecond() const; // count per second at the best run
};

// The small table every section prints: one aligned line per figure.
class FigureTable final {
public:
    explicit FigureTable(QString title) : title_(std::move(title)) {}
    void add(const Figure& figure) { figures_.push_back(figure); }
    void print() const;

private:
    QString title_;
    std::vector<Figure> figures_;
};

// Runs a measurement `repeats` times; each run returns its own elapsed milliseconds, so that it can
// leave its preparation and cleaning up out of the time.
std::vector<double> MeasureRuns(int repeats, const std::function<double()>& oneRun);

// "3.1x"
QString RatioText(double numerator, double denominator);

// A labelled line outside the table ("scan.tree  50000 files in 500 folders").
void PrintLine(const QString& text);

// Records a failed check (printed at once) and reports whether the condition held.
bool Check(bool condition, const QString& what);
int FailedChecks();
