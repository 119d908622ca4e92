// Searches and copies over folders that other programs and full disks make hostile: huge and deep
// folders, odd names, entries that change under the walk, links of every kind, unreadable entries.
#include "FileSizeLimit.h"
#include "FormHarness.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "analysis/EntryProbe.h"
#include "base/FileNameCodec.h"
#include "core/MessageBox.h"
#include "platform/FolderListing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// "folder cell + caption" of every row, sorted.
QStringList Rows(FormHarness& h) {
    // Column 2 holds the folder relative to the searched root and column 0 the file name, so a
    // file at the root appears as its bare name and a deeper one as "sub/name".
    QStringList out;
    for (int i = 0; i < h->lwFiles->topLevelItemCount(); ++i)
        out << h->lwFiles->topLevelItem(i)->text(2) + h->lwFiles->topLevelItem(i)->text(0);
    // Sorting makes the comparisons independent of the order in which the search added its rows.
    out.sort();
    return out;
}

void Search(FormHarness& h, const QString& root, const QString& extensions, bool analyse = false) {
    h.setPath(root);
    h->cbExt->setEditText(extensions);
    h->cbSubDirs->setChecked(true);
    h->cbAutoAnalyze->setChecked(analyse);
    if (!analyse) h->cbExt->setEditText(extensions);
    h.search();
}

// init clears the record before every test, so an empty list here means no message box appeared
// during that test.
QStringList BoxTexts() {
    QStringList out;
    for (const MessageBox::Shown& s : MessageBox::shown())
        out << s.text;
    return out;
}

// The content of a file named by raw bytes, which need not be a valid name in any encoding.
QByteArray ReadRaw(const QByteArray& path) {
    // The POSIX calls take the path bytes exactly as given, with no QString decoding on the way. A
    // failed open returns a marker text instead, so the mismatch shows up in the QCOMPARE output.
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0) return "<cannot open " + path + ">";
    QByteArray out(4096, '\0');
    const ssize_t n = ::read(fd, out.data(), size_t(out.size()));
    ::close(fd);
    // A single read of at most 4096 bytes is enough for the short contents these tests write. A
    // read error gives an empty result.
    out.resize(n < 0 ? 0 : n);
    return out;
}

void WriteRaw(const QByteArray& path, const QByteArray& content = {}) {
    // O_TRUNC empties an existing file so the content is exactly what is passed. The QTest macros
    // only return from this helper, so the caller carries on with the failure already recorded.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
}

} // namespace

class HostileFoldersTest : public QObject {
    Q_OBJECT
private slots:
    // Messages are recorded across tests, so the record is emptied before each one.
    void init() { MessageBox::clearShown(); }
    // The hook is removed even when a test fails before resetting it itself, so it cannot reach
    // into later tests.
    void cleanup() { FolderListing::setTestHook({}); }

    void hundredThousandEntries() {
        TestTree tree;
        const QByteArray root = QFile::encodeName(tree.root());
        QStringList expected;
        for (int i = 0; i < 100000; ++i) {
            // Six digits with leading zeros make the names sort as numbers: i = 7 gives
            // "000007.tmp", i = 8 gives "000008.mp3". Only the even half has the searched
            // extension.
            const QByteArray name = QByteArray::number(i).rightJustified(6, '0') + (i % 2 ? ".tmp" : ".mp3");
            WriteRaw(root + name);
            if (i % 2 == 0) expected << QString::fromLatin1(name);
        }
        expected.sort();
        FormHarness h;
        UnexpectedBoxCloser closer;
        Search(h, tree.root(), QStringLiteral("mp3"));
        QCOMPARE(Rows(h), expected);
        // The status line counts exactly the 50000 even-numbered files, with no .tmp file among
        // them.
        QCOMPARE(h.status(), QStringLiteral("Всего было найдено 50000 файлов"));
        QCOMPARE(BoxTexts(), QStringList{});
    }

    void twoHundredFoldersDeep() {
        TestTree tree;
        QString deep;
        // Each level adds three characters, "d0/" up to "d9/" and round again, so the 200 levels
        // make a relative path of 600 characters.
        for (int i = 0; i < 200; ++i)
            deep += QStringLiteral("d%1/").arg(i % 10);
        tree.file(QStringLiteral("top.mp3"), "x");
        tree.file(deep + QStringLiteral("bottom.mp3"), "y");
        // Half of 600 is 300 characters, exactly 100 whole levels, so the cut falls just after a
        // slash.
        tree.file(deep.left(deep.size() / 2) + QStringLiteral("middle.mp3"), "z");
        FormHarness h;
        UnexpectedBoxCloser closer;
        Search(h, tree.root(), QStringLiteral("mp3"));
        // The sorted order compares bottom and middle at character 300, where bottom continues
        // with "d0/" and middle with "m". Because 'd' sorts before 'm', bottom comes first, and
        // "top.mp3" comes after every "d" path.
        QCOMPARE(Rows(h),
                 (QStringList{deep + "bottom.mp3", deep.left(deep.size() / 2) + "middle.mp3", "top.mp3"}));
        QCOMPARE(BoxTexts(), QStringList{});
    }

    // Every name the file system allows is listed as itself and copied under the same bytes.
    void oddNamesAreListedAndCopied() {
        TestTree tree;
        TestTree destination;
        // These names hold a line break, a tab, leading and trailing blanks, a name of 255 bytes
        // (251 plus ".mp3"), bytes that are not UTF-8, a leading dash and quote characters.
        const QList<QByteArray> names{"line\nbreak.mp3",
                                      "tab\there.mp3",
                                      "  leading blanks.mp3",
                                      "trailing blank .mp3",
                                      QByteArray(251, 'n') + ".mp3",
                                      "\xff\xfe latin-1 \xe9.mp3",
                                      "\xd0\xaf\xd0\xa0 cyrillic.mp3",
                                      "-starts-with-dash.mp3",
                                      "quote\"and'apostrophe.mp3"};
        QStringList expected;
        for (const QByteArray& name : names) {
            tree.rawFile(QString(), name, "content of " + name);
            // The expected caption is whatever FileNameCodec::decode makes of the same bytes, so
            // the test follows that decoding rather than fixing a spelling for names that are not
            // text.
            expected << FileNameCodec::decode(name);
        }
        expected.sort();
        FormHarness h;
        UnexpectedBoxCloser closer;
        Search(h, tree.root(), QStringLiteral("mp3"));
        QCOMPARE(Rows(h), expected);
        QCOMPARE(BoxTexts(), QStringList{});

        // Every row is copied into the second tree in one click.
        h->lwFiles->selectAll();
        h->cbFolders->setEditText(destination.root());
        h->bCopy->click();
        QCOMPARE(BoxTexts(), QStringList{});
        // Each copy is read back by its raw byte name, so a copy saved under a re-encoded name
        // would fail to open.
        for (const QByteArray& name : names)
            QCOMPARE(ReadRaw(QFile::encodeName(destination.root()) + name), "content of " + name);
    }

    // Entries removed or changed between the listing and the look at them: the search lists what is
    // there when it looks, and says nothing.
    void entriesChangingUnderTheWalk() {
        TestTree tree;
        tree.file(QStringLiteral("stays.mp3"), "s");
        tree.file(QStringLiteral("vanishes.mp3"), "v");
        tree.file(QStringLiteral("grows.mp3"), "g");
        tree.file(QStringLiteral("shrinks.mp3"), QByteArray(5000, 'x'));
        tree.file(QStringLiteral("gone/inner.mp3"), "i");
        tree.file(QStringLiteral("kept/inner.mp3"), "k");
        // The listing calls this hook for each entry as it is met. It deletes vanishes.mp3, grows
        // grows.mp3 to 300 KiB, cuts shrinks.mp3 from 5000 bytes down to 10, and removes the
        // folder "gone" with its file.
        FolderListing::setTestHook([](const QByteArray& folder, const char* name) {
            const QByteArray path = QByteArray(folder + name);
            if (qstrcmp(name, "vanishes.mp3") == 0) ::unlink(path.constData());
            if (qstrcmp(name, "grows.mp3") == 0) QVERIFY(::truncate(path.constData(), 300 * 1024) == 0);
            if (qstrcmp(name, "shrinks.mp3") == 0) QVERIFY(::truncate(path.constData(), 10) == 0);
            if (qstrcmp(name, "gone") == 0) QDir(QFile::decodeName(path)).removeRecursively();
        });
        FormHarness h;
        UnexpectedBoxCloser closer;
        h->cbSize->setChecked(true);
        h->eSize->setText(QStringLiteral("0"));
        Search(h, tree.root(), QStringLiteral("mp3"));
        // The deleted file and the contents of the removed folder are missing from the rows. Every
        // other file is listed, and no box appears.
        QCOMPARE(Rows(h), (QStringList{"grows.mp3", "kept/inner.mp3", "shrinks.mp3", "stays.mp3"}));
        for (int i = 0; i < h->lwFiles->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = h->lwFiles->topLevelItem(i);
            // The sizes shown are those found after the hook ran: 300 * 1024 bytes shows as "300
            // kb". For shrinks.mp3, 10 bytes shows as "1 kb" instead of the 5000 bytes it was
            // created with.
            if (row->text(0) == QStringLiteral("grows.mp3")) QCOMPARE(row->text(4), QStringLiteral("300 kb"));
            if (row->text(0) == QStringLiteral("shrinks.mp3")) QCOMPARE(row->text(4), QStringLiteral("1 kb"));
        }
        QCOMPARE(BoxTexts(), QStringList{});

        // The same with the type analysis reading every file, on the walk's own thread: entries read ahead
        // on other threads are read before the walk lists their folder, so a file removed in between would
        // already have been read.
        FolderListing::setTestHook({});
        SetEntryProbeThreads(1);
        // The first pass's hook deleted this file, so it is created again for the hook to delete
        // once more.
        tree.file(QStringLiteral("vanishes.mp3"), "v");
        FolderListing::setTestHook([](const QByteArray& folder, const char* name) {
            if (qstrcmp(name, "vanishes.mp3") == 0) ::unlink(QByteArray(folder + name).constData());
        });
        h->lwFiles->clear();
        // Unknown entries stay listed, so the rows do not depend on what the analysis makes of
        // these few-byte contents.
        h->cbHideUnknown->setChecked(false);
        Search(h, tree.root(), QStringLiteral("mp3"), true);
        // The thread count is set back before the checks, since a failing check returns from the
        // test and would otherwise leave one thread set for later tests.
        SetEntryProbeThreads(0);
        QCOMPARE(Rows(h), (QStringList{"grows.mp3", "kept/inner.mp3", "shrinks.mp3", "stays.mp3"}));
        QCOMPARE(BoxTexts(), QStringList{});
    }

    void linksOfEveryKind() {
        TestTree tree;
        TestTree outside;
        tree.file(QStringLiteral("real.mp3"), "r");
        outside.file(QStringLiteral("far.mp3"), "f");
        outside.file(QStringLiteral("folder/inner.mp3"), "i");
        // The links are: one to itself, one to a missing file, one to a file outside the tree, one
        // to a folder outside, one back to the root, and a pair that point at each other.
        tree.symlink(tree.root() + "self.mp3", QStringLiteral("self.mp3"));
        tree.symlink(tree.root() + "missing.mp3", QStringLiteral("dangling.mp3"));
        tree.symlink(outside.root() + "far.mp3", QStringLiteral("out.mp3"));
        tree.symlink(outside.root() + "folder", QStringLiteral("outdir"));
        tree.symlink(tree.root(), QStringLiteral("loop"));
        tree.symlink(tree.root() + "ping", QStringLiteral("pong"));
        tree.symlink(tree.root() + "pong", QStringLiteral("ping"));
        for (const bool analyse : {false, true}) {
            FormHarness h;
            UnexpectedBoxCloser closer;
            Search(h, tree.root(), QStringLiteral("mp3"), analyse);
            // Links to a file or folder outside the tree are followed. The self link, the dangling
            // link and the cycle give no rows, and "loop" adds no second copy of real.mp3, with
            // analysis either off or on.
            QCOMPARE(Rows(h), (QStringList{"out.mp3", "outdir/inner.mp3", "real.mp3"}));
            QCOMPARE(BoxTexts(), QStringList{});
        }
        // Searching through the links left the outside file's content as it was.
        QCOMPARE(ReadAll(outside.root() + "far.mp3"), QByteArray("f"));
    }

    // Copies into a disk that fills up fail with the copy error, leave nothing under the target name and
    // the source as it was; a later copy with space succeeds.
    void copyOntoAFullDisk() {
        TestTree tree;
        TestTree destination;
        // The 1 MiB source is sixteen times the 64 KiB limit used below.
        const QByteArray content(1 << 20, 'm');
        tree.file(QStringLiteral("big.mp3"), content);
        destination.file(QStringLiteral("old.mp3"), "old content");
        FormHarness h;
        UnexpectedBoxCloser closer;
        Search(h, tree.root(), QStringLiteral("mp3"));
        QCOMPARE(Rows(h), QStringList{"big.mp3"});
        h->lwFiles->topLevelItem(0)->setSelected(true);
        h->cbFolders->setEditText(destination.root());
        {
            // The limit holds only inside this block, so the copy at the end runs without it.
            FileSizeLimit full(64 * 1024);
            Expect(1);
            h->bCopy->click();
        }
        // Exactly one box appears, and it carries the copy-failure text.
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY2(MessageBox::shown()[0].text.startsWith(QStringLiteral("Не удалось скопировать файл")),
                 qPrintable(MessageBox::shown()[0].text));
        // The failed copy leaves no partial file beside the existing one, and the source keeps all
        // of its bytes.
        QCOMPARE(Entries(destination.root()), QStringList{"old.mp3"});
        QCOMPARE(ReadAll(tree.root() + "big.mp3"), content);

        // Replacing an existing file: the old one stays whole.
        h->lwFiles->topLevelItem(0)->setText(1, QStringLiteral("old.mp3"));
        h->lwFiles->topLevelItem(0)->setSelected(true);
        MessageBox::clearShown();
        {
            FileSizeLimit full(64 * 1024);
            Expect(2); // replace? then the error
            h->bCopy->click();
        }
        QCOMPARE(MessageBox::shown().size(), 2);
        // The refused replacement keeps the old file whole, with its old content.
        QCOMPARE(Entries(destination.root()), QStringList{"old.mp3"});
        QCOMPARE(ReadAll(destination.root() + "old.mp3"), QByteArray("old content"));

        MessageBox::clearShown();
        // With column 1 emptied, the copy goes back to the source name, as the read of big.mp3
        // below shows.
        h->lwFiles->topLevelItem(0)->setText(1, QString());
        h->lwFiles->topLevelItem(0)->setSelected(true);
        h->bCopy->click();
        QCOMPARE(BoxTexts(), QStringList{});
        QCOMPARE(ReadAll(destination.root() + "big.mp3"), content);
    }

    // A file that another program appends to while it is copied: the copy ends, holds at least what
    // the file had when the copy began and nothing but the file's own bytes, and no box shows.
    void fileGrowingWhileCopied() {
        TestTree tree;
        TestTree destination;
        // Each byte depends on its position and on its 4 KiB block, so any misplaced or repeated
        // block fails the prefix checks below.
        QByteArray start(8 << 20, '\0');
        for (qsizetype i = 0; i < start.size(); ++i)
            start[i] = char(i * 7 + i / 4096);
        const QString source = tree.file(QStringLiteral("growing.mp3"), start);
        FormHarness h;
        UnexpectedBoxCloser closer;
        Search(h, tree.root(), QStringLiteral("mp3"));
        QCOMPARE(Rows(h), QStringList{"growing.mp3"});
        h->lwFiles->topLevelItem(0)->setSelected(true);
        h->cbFolders->setEditText(destination.root());

        std::atomic<bool> copying{true};
        // The writer appends up to 512 chunks of 64 KiB, 32 MiB in all, each chunk made only of
        // 'g'.
        std::thread writer([&] {
            const int fd = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_APPEND);
            const QByteArray chunk(64 * 1024, 'g');
            // A bounded amount, so that the test ends even if the copy kept following the growth.
            for (int i = 0; i < 512 && copying; ++i)
                if (::write(fd, chunk.constData(), size_t(chunk.size())) < 0) break;
            ::close(fd);
        });
        h->bCopy->click();
        // The click returns only after the copy has ended, so the flag stops the writer, and the
        // join waits for it before any file is read.
        copying = false;
        writer.join();

        QCOMPARE(BoxTexts(), QStringList{});
        const QByteArray copy = ReadAll(destination.root() + "growing.mp3");
        const QByteArray now = ReadAll(source);
        // The copy must hold at least the starting 8 MiB. It must also be no longer than the
        // source now is and a prefix of it, so it contains nothing but the source's own bytes in
        // order.
        QVERIFY(copy.size() >= start.size());
        QVERIFY(copy.size() <= now.size());
        QVERIFY(now.startsWith(copy));
        QVERIFY(copy.startsWith(start));
    }

    // Unreadable folders and files, seen by a user who may not read them: the test runs itself again
    // without privileges (tests run as root, who may read anything).
    void unreadableEntries() {
        // The child drops privileges with setpriv, which needs root, so the test is skipped when
        // it is run by another user.
        if (::geteuid() != 0) QSKIP("needs root to drop to another user");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) QSKIP("setpriv is missing");
        QTemporaryDir base(QStringLiteral("/tmp/tg-unreadable-XXXXXX"));
        QVERIFY(base.isValid());
        const QString root = base.path() + QStringLiteral("/tree/");
        const QString home = base.path() + QStringLiteral("/home");
        // "closed" will have no permissions at all and "listonly" will be readable without search
        // permission. home is where the child keeps its HOME and runtime folder.
        QVERIFY(QDir().mkpath(root + "closed") && QDir().mkpath(root + "listonly") && QDir().mkpath(home));
        for (const QString& name : {QStringLiteral("ok.mp3"), QStringLiteral("locked.mp3"),
                                    QStringLiteral("closed/hidden.mp3"), QStringLiteral("listonly/x.mp3")}) {
            QFile file(root + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("\xff\xfb\x90\x64 mp3 frame");
        }
        QCOMPARE(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(root).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(home).constData(), 0777), 0);
        // locked.mp3 keeps its name in a readable folder but cannot be opened, so it can be listed
        // and yet not read.
        QCOMPARE(::chmod(QFile::encodeName(root + "locked.mp3").constData(), 0), 0);
        QCOMPARE(::chmod(QFile::encodeName(root + "closed").constData(), 0), 0);
        QCOMPARE(::chmod(QFile::encodeName(root + "listonly").constData(), 0444), 0);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        env.insert(QStringLiteral("TG_UNPRIVILEGED_ROOT"), root);
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(home);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The same test binary runs only the unprivileged test function, as user and group 65534
        // with every supplementary group dropped.
        child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                              QStringLiteral("unreadableEntriesUnprivileged")});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // A child whose test skipped would also exit 0, so the PASS line proves the unprivileged
        // checks actually ran.
        QVERIFY2(output.contains("PASS   : HostileFoldersTest::unreadableEntriesUnprivileged()"),
                 output.constData());
        ::chmod(QFile::encodeName(root + "closed").constData(), 0755);
        ::chmod(QFile::encodeName(root + "listonly").constData(), 0755);
    }

    // The part of the test above that runs without privileges.
    void unreadableEntriesUnprivileged() {
        // Only the parent test sets this variable, so a normal run of the whole binary skips this
        // function.
        const QString root = qEnvironmentVariable("TG_UNPRIVILEGED_ROOT");
        if (root.isEmpty()) QSKIP("runs only inside unreadableEntries");
        QVERIFY(::geteuid() != 0);
        FormHarness h;
        UnexpectedBoxCloser closer;
        Search(h, root, QStringLiteral("mp3"));
        // Files inside "closed" and "listonly" are missing from the rows. locked.mp3 is listed
        // because its folder can be read, and no box appears.
        QCOMPARE(Rows(h), (QStringList{"locked.mp3", "ok.mp3"}));
        QCOMPARE(BoxTexts(), QStringList{});

        // Reading the locked file for its type fails: it stays unrecognised, and one box says so at the end.
        h->lwFiles->clear();
        // Unknown entries stay listed, so the unreadable file keeps its row after analysis.
        h->cbHideUnknown->setChecked(false);
        Expect(1);
        Search(h, root, QStringLiteral("mp3"), true);
        QCOMPARE(Rows(h), (QStringList{"locked.mp3", "ok.mp3"}));
        // The single box names the file that could not be read.
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY2(MessageBox::shown()[0].text.contains(QStringLiteral("locked.mp3")),
                 qPrintable(MessageBox::shown()[0].text));
    }
};

QTEST_MAIN(HostileFoldersTest)
#include "tst_hostile_folders.moc"
