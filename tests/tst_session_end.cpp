// The window's program ended by the desktop (SIGTERM at a logout, SIGHUP when its terminal goes, SIGINT)
// ends as after "Выход": it saves its settings and leaves no temporary behind. Run as a child process with
// the offscreen platform, in a working folder whose settings file it reads and writes.
#include "ChildRun.h"
#include "base/IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {
// Whether the program runs in the process (past its execve; before it, the process is a copy of the test)
// and has a handler of its own for the signal (the "SigCgt" mask of its status).
bool Catches(pid_t pid, int signalNumber) {
    if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() !=
        QFileInfo(QStringLiteral(TROVEGLEANER_BINARY)).canonicalFilePath())
        return false;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:")) continue;
        bool ok = false;
        const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask >> (signalNumber - 1)) & 1;
    }
    return false;
}

const QByteArray kSettings = "[Values]\ncbPath.Text=/nowhere/cache\n[Options]\nFirstStart=0\n";
} // namespace

class SessionEndTest : public QObject {
    Q_OBJECT
private slots:
    void signalSavesTheSettings_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("waitMs"); // how long the window runs first; 0: the signal comes at once
        QTest::newRow("SIGTERM (logout)") << int(SIGTERM) << 1500;
        QTest::newRow("SIGHUP") << int(SIGHUP) << 1500;
        QTest::newRow("SIGINT") << int(SIGINT) << 1500;
        QTest::newRow("SIGTERM while starting") << int(SIGTERM) << 0;
    }
    void signalSavesTheSettings() {
        QFETCH(int, signalNumber);
        QFETCH(int, waitMs);
        QTemporaryDir work, tmp, home;
        QVERIFY(work.isValid() && tmp.isValid() && home.isValid());
        const QString settings = work.filePath(QStringLiteral("TG_config.ini"));
        {
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kSettings);
        }
        ChildSetup setup;
        setup.workDir = work.path();
        setup.environment = {
            QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("TMPDIR=") + tmp.path(),
            QStringLiteral("XDG_DATA_HOME=") + home.path(), QStringLiteral("XDG_CONFIG_HOME=") + home.path(),
            QStringLiteral("XDG_RUNTIME_DIR=") + home.path()};
        Child child(setup);
        // Ready for the signal once the program handles it (its very first steps).
        QElapsedTimer clock;
        clock.start();
        while (!Catches(child.pid(), signalNumber) && clock.elapsed() < 10000)
            QThread::msleep(2);
        QVERIFY(Catches(child.pid(), signalNumber));
        QThread::msleep(waitMs);
        QCOMPARE(::kill(child.pid(), signalNumber), 0);
        const ChildResult result = child.wait();
        QVERIFY2(result.exited(0), result.err.constData());

        // Written as at a normal exit: what was there, and what only the program writes.
        const IniFile ini(settings);
        QCOMPARE(ini.readString(u"Values", u"cbPath.Text", QString()), QString("/nowhere/cache"));
        QVERIFY(ini.readInt(u"Position", u"ClientWidth", 0) > 0);
        QCOMPARE(ini.readString(u"Options", u"optMinToTray.Checked", QStringLiteral("none")), QString("0"));
        QVERIFY(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
};

QTEST_GUILESS_MAIN(SessionEndTest)
#include "tst_session_end.moc"
