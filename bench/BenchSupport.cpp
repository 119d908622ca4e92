/*
 * Formats and prints what the sections measure. MeasureRuns collects one elapsed time per run,
 * Figure reduces those times to a best time and a rate, and FigureTable lines the figures up in
 * columns on stdout. Check counts failures in a file-wide counter, which main reads through
 * FailedChecks at the end to choose the exit code. Every printed line is flushed at once, so
 * figures appear while later sections are still running.
 */
#include "BenchSupport.h"

#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace {
int g_failedChecks = 0;

QString Number(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

QString MsText(double ms) {
    // Fewer decimals as times grow: 5.234 gives "5.23", 42.37 gives "42.4" and 250.6 gives "251".
    return ms < 10 ? Number(ms, 2) : ms < 100 ? Number(ms, 1) : Number(ms, 0);
}

void Out(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

double Figure::bestMs() const {
    // The best run is the fastest one. With no runs the time is 0, which perSecond turns into a
    // rate of 0.
    return runsMs.empty() ? 0.0 : *std::min_element(runsMs.begin(), runsMs.end());
}

double Figure::perSecond() const {
    const double ms = bestMs();
    // For example, 50,000 files at a best of 250 ms give 50,000 × 1000 / 250 = 200,000 files/s.
    return ms > 0 ? double(count) * 1000.0 / ms : 0.0;
}

void FigureTable::print() const {
    // Columns: name, count and unit, best time, rate, note, every run.
    std::vector<QStringList> lines;
    lines.push_back({QStringLiteral("figure"), QStringLiteral("count"), QStringLiteral("best"),
                     QStringLiteral("rate"), QStringLiteral("compared"), QStringLiteral("runs (ms)")});
    for (const Figure& f : figures_) {
        QStringList runs;
        for (double ms : f.runsMs)
            runs << MsText(ms);
        lines.push_back(
            {f.name, QString::number(f.count) + u' ' + f.unit, MsText(f.bestMs()) + QStringLiteral(" ms"),
             Number(f.perSecond(), 0) + u' ' + f.unit + QStringLiteral("/s"), f.note, runs.join(u' ')});
    }
    // Widths are taken over the header line too, so no column is narrower than its heading.
    std::vector<qsizetype> widths(lines.front().size(), 0);
    for (const QStringList& line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    }
    Out(QStringLiteral("== ") + title_ + QStringLiteral(" =="));
    for (const QStringList& line : lines) {
        QString text;
        for (qsizetype i = 0; i < line.size(); ++i) {
            // Counts, times and rates read best right-aligned.
            const bool right = i >= 1 && i <= 3;
            text += right ? line[i].rightJustified(widths[i]) : line[i].leftJustified(widths[i]);
            if (i + 1 < line.size()) text += QStringLiteral("  ");
        }
        // trimmed drops the padding after the last column, which is left-aligned.
        Out(text.trimmed());
    }
}

std::vector<double> MeasureRuns(int repeats, const std::function<double()>& oneRun) {
    std::vector<double> runs;
    // A repeats value below 1 still gives one run.
    for (int i = 0; i < std::max(1, repeats); ++i)
        runs.push_back(oneRun());
    return runs;
}

QString RatioText(double numerator, double denominator) {
    if (denominator <= 0) return QStringLiteral("n/a");
    // For example, 310 over 100 gives "3.1x"; a zero or negative reference gives "n/a".
    return Number(numerator / denominator, 1) + u'x';
}

void PrintLine(const QString& text) {
    Out(text);
}

bool Check(bool condition, const QString& what) {
    if (!condition) {
        ++g_failedChecks;
        const QByteArray bytes = (QStringLiteral("CHECK FAILED: ") + what).toUtf8();
        std::fprintf(stderr, "%s\n", bytes.constData());
        std::fflush(stderr);
    }
    return condition;
}

int FailedChecks() {
    return g_failedChecks;
}
