// Replays every input kept for the fuzz targets (their seeds and what they found) through the very
// checks the targets run, so that a fixed finding stays fixed in every test run.

#include "FuzzChecks.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
using Check = QString (*)(QByteArrayView);

struct Target {
    const char* folder;
    Check check;
};

const Target kTargets[] = {
    {"inifile", CheckIniFileInput},
    {"id3v1", CheckId3v1Input},
    {"extensionmask", CheckExtensionMaskInput},
    {"proposedname", CheckProposedNameInput},
    {"id3v2", CheckId3v2Input},
    {"streamlists", CheckStreamListsInput},
    {"mediafacts", CheckMediaFactsInput},
};
} // namespace

class TestFuzzFindings : public QObject {
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
};

void TestFuzzFindings::replay_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("path");
    for (int t = 0; t < int(std::size(kTargets)); ++t) {
        const QDir folder(QStringLiteral(TROVEGLEANER_FUZZ_DATA "/") + QLatin1String(kTargets[t].folder));
        const QStringList names = folder.entryList(QDir::Files, QDir::Name);
        // Every target keeps at least its seeds; an empty folder means the data went missing.
        QVERIFY2(!names.isEmpty(), qPrintable(folder.path()));
        for (const QString& name : names) {
            QTest::addRow("%s/%s", kTargets[t].folder, qPrintable(name)) << t << folder.filePath(name);
        }
    }
}

void TestFuzzFindings::replay() {
    QFETCH(int, target);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    const QString failure = kTargets[target].check(input);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestFuzzFindings)
#include "tst_fuzz_findings.moc"
