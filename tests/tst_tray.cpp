#include "FormHarness.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "desktop/ProgramIdentity.h"
#include "core/MessageBox.h"
#include "desktop/TrayIcon.h"
#include "search/ResultList.h"

#include <QAction>
#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

namespace {

// The window shown and active over one found file (a second one appears on disk after the search, so a
// new search is seen in the row count), with a tray that exists or not.
class TrayFixture {
public:
    explicit TrayFixture(bool trayExists) {
        tree.file("a.tmp", "x");
        h.setPath(tree.root());
        h.search();
        tree.file("b.tmp", "x");
        h->TGTrayIcon->setTrayAvailableCheck([trayExists] { return trayExists; });
        h->show();
    }
    bool active() { return QTest::qWaitForWindowActive(&h.form()); }
    int rows() { return h->lwFiles->topLevelItemCount(); }
    TTrayIcon& tray() { return *h->TGTrayIcon; }
    // Where the window is: on the task bar (visible, maybe minimised) or off it.
    QString place() {
        if (h->isHidden()) return "hidden";
        return h->isMinimized() ? "minimised" : "normal";
    }

    UnexpectedBoxCloser closer;
    TestTree tree;
    FormHarness h;
};

} // namespace

class TrayTest : public QObject {
    Q_OBJECT
private slots:
    void startsOnTheTaskBarWithoutAnIcon() {
        FormHarness h;
        TTrayIcon* tray = h->findChild<TTrayIcon*>("TGTrayIcon");
        QVERIFY(tray);
        QCOMPARE(tray, h->TGTrayIcon);
        QCOMPARE(tray->property("Active").toBool(), false);
        QCOMPARE(tray->property("ShowApp").toBool(), true);
        QCOMPARE(tray->property("ToolTip").toString(), QString("Trovegleaner v1.34c"));
        QCOMPARE(tray->property("PopupMenu").value<QMenu*>(), h->tgTrayIconPopup);
        QVERIFY(!tray->Icon().isNull());
        QCOMPARE(h->tgTrayIconPopup->actions(), (QList<QAction*>{h->miShow, h->miExit}));
        QCOMPARE(h->miShow->text(), QString("Открыть"));
        QCOMPARE(h->miExit->text(), QString("Выход"));
        QVERIFY(!h->optCloseToTray->isEnabled() && !h->optTrayAutoSearch->isEnabled());
    }

    void publishedPropertiesAreReadableAndWritable() {
        FormHarness h;
        const QMetaObject* meta = h->TGTrayIcon->metaObject();
        for (const char* name : {"Active", "ShowApp", "ToolTip", "PopupMenu", "Icon"}) {
            const QMetaProperty property = meta->property(meta->indexOfProperty(name));
            QVERIFY2(property.isValid() && property.isReadable() && property.isWritable(), name);
        }
        h->TGTrayIcon->setTrayAvailableCheck([] { return true; });
        h->TGTrayIcon->setActive(true);
        QMenu other;
        QVERIFY(h->TGTrayIcon->setProperty("PopupMenu", QVariant::fromValue(&other)));
        QCOMPARE(h->TGTrayIcon->PopupMenu(), &other);
        QCOMPARE(h->TGTrayIcon->findChild<QSystemTrayIcon*>()->contextMenu(), &other);
    }

    void toolTipIsCut_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("kept");
        QTest::newRow("short") << 10 << 10;
        QTest::newRow("62") << 62 << 62;
        QTest::newRow("63") << 63 << 62;
        QTest::newRow("70") << 70 << 62;
    }
    void toolTipIsCut() {
        QFETCH(int, length);
        FormHarness h;
        h->TGTrayIcon->setTrayAvailableCheck([] { return true; });
        h->TGTrayIcon->setActive(true);
        QString tip;
        for (int i = 0; i < length; ++i)
            tip += QChar(u'а' + i % 32);
        h->TGTrayIcon->setProperty("ToolTip", tip);
        QFETCH(int, kept);
        QCOMPARE(h->TGTrayIcon->ToolTip(), tip.left(kept));
        QCOMPARE(h->TGTrayIcon->findChild<QSystemTrayIcon*>()->toolTip(), tip.left(kept));
    }

    void minToTrayEnablesItsDependants() {
        FormHarness h;
        h->optCloseToTray->setChecked(true);
        h->optMinToTray->setChecked(true);
        QVERIFY(h->optCloseToTray->isEnabled() && h->optTrayAutoSearch->isEnabled());
        h->optMinToTray->setChecked(false);
        QVERIFY(!h->optCloseToTray->isEnabled() && !h->optTrayAutoSearch->isEnabled());
        QVERIFY(h->optCloseToTray->isChecked()); // the value stays
        QVERIFY(!h->optTrayAutoSearch->isChecked());
    }

    void minimising_data() {
        QTest::addColumn<bool>("minToTray");
        QTest::addColumn<bool>("trayExists");
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("iconShown");
        QTest::newRow("option off") << false << true << "minimised" << false;
        QTest::newRow("to the tray") << true << true << "hidden" << true;
        QTest::newRow("no tray: minimised, state kept") << true << false << "minimised" << true;
    }
    void minimising() {
        QFETCH(bool, minToTray);
        QFETCH(bool, trayExists);
        TrayFixture fx(trayExists);
        QVERIFY(fx.active());
        fx.h->optMinToTray->setChecked(minToTray);
        fx.h->showMinimized();
        QFETCH(bool, iconShown);
        QTRY_COMPARE(fx.tray().Active(), iconShown);
        QCOMPARE(fx.tray().ShowApp(), !iconShown);
        QTEST(fx.place(), "place");
    }

    // Back from the tray by a click on the icon or "Открыть", with or without the auto-search; the page
    // the user was on stays.
    void backFromTheTray_data() {
        QTest::addColumn<bool>("trayExists");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("autoSearch");
        QTest::addColumn<int>("rows");
        QTest::newRow("click") << true << "click" << false << 1;
        QTest::newRow("click, auto-search") << true << "click" << true << 2;
        QTest::newRow("menu") << true << "menu" << true << 2;
        QTest::newRow("no tray: restored on the task bar") << false << "restore" << true << 2;
    }
    void backFromTheTray() {
        QFETCH(bool, trayExists);
        QFETCH(QString, how);
        QFETCH(bool, autoSearch);
        TrayFixture fx(trayExists);
        QVERIFY(fx.active());
        fx.h->optMinToTray->setChecked(true);
        fx.h->optTrayAutoSearch->setChecked(autoSearch);
        fx.h->PageCon->setCurrentWidget(fx.h->tsCopy);
        fx.h->showMinimized();
        QTRY_VERIFY(!fx.tray().ShowApp());
        if (how == "click")
            fx.tray().trayActivated(QSystemTrayIcon::Trigger);
        else if (how == "menu")
            fx.h->miShow->trigger();
        else
            fx.h->showNormal();
        QCOMPARE(fx.place(), QString("normal"));
        QVERIFY(fx.tray().ShowApp());
        QVERIFY(!fx.tray().Active());
        QTEST(fx.rows(), "rows");
        QCOMPARE(fx.h->PageCon->currentWidget(), fx.h->tsCopy);
    }

    void doubleAndRightClickOnlyReport() {
        TrayFixture fx(true);
        QVERIFY(fx.active());
        fx.h->optMinToTray->setChecked(true);
        fx.h->showMinimized();
        QTRY_COMPARE(fx.place(), QString("hidden"));
        // The icon in the tray, with the tip and the menu the tray host shows on a right click.
        QSystemTrayIcon* systemIcon = fx.tray().findChild<QSystemTrayIcon*>();
        QVERIFY(systemIcon);
        QVERIFY(systemIcon->isVisible());
        QCOMPARE(systemIcon->contextMenu(), fx.h->tgTrayIconPopup);
        QCOMPARE(systemIcon->toolTip(), QString("Trovegleaner v1.34c"));
        QVERIFY(!systemIcon->icon().isNull());
        QSignalSpy doubleClicks(&fx.tray(), &TTrayIcon::OnDblClick);
        QSignalSpy rightClicks(&fx.tray(), &TTrayIcon::OnRightClick);
        fx.tray().trayActivated(QSystemTrayIcon::DoubleClick);
        fx.tray().trayActivated(QSystemTrayIcon::Context);
        QCOMPARE(doubleClicks.size(), 1);
        QCOMPARE(rightClicks.size(), 1);
        QCOMPARE(rightClicks[0][0].value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(fx.place(), QString("hidden"));
        QVERIFY(fx.tray().Active());
    }

    void ctrlQForcesTheTray() {
        TrayFixture fx(true);
        QVERIFY(fx.active());
        fx.h->optCloseToTray->setChecked(true); // disabled while optMinToTray is off, and stays so
        fx.h->cbExt->setFocus();
        QTRY_VERIFY(fx.h->cbExt->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(fx.place(), QString("hidden"));
        QVERIFY(fx.tray().Active());
        QVERIFY(!fx.h->optMinToTray->isChecked());
        QVERIFY(!fx.h->optCloseToTray->isEnabled() && fx.h->optCloseToTray->isChecked());
        fx.tray().trayActivated(QSystemTrayIcon::Trigger);
        QCOMPARE(fx.place(), QString("normal"));
    }

    // The close box: the program ends unless both hiding options are on; then the window goes to the
    // tray and the close is refused while the window is on the task bar.
    void closeBox_data() {
        QTest::addColumn<bool>("minToTray");
        QTest::addColumn<bool>("closeToTray");
        QTest::addColumn<bool>("trayExists");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("place");
        QTest::newRow("no options") << false << false << true << true << "hidden";
        QTest::newRow("close option alone") << false << true << true << true << "hidden";
        QTest::newRow("minimise option alone") << true << false << true << true << "hidden";
        QTest::newRow("both: to the tray") << true << true << true << false << "hidden";
        QTest::newRow("both, no tray: minimised") << true << true << false << false << "minimised";
    }
    void closeBox() {
        QFETCH(bool, minToTray);
        QFETCH(bool, closeToTray);
        TrayFixture fx(QTest::currentDataTag() != QByteArray("both, no tray: minimised"));
        QVERIFY(fx.active());
        fx.h->optMinToTray->setChecked(minToTray);
        fx.h->optCloseToTray->setChecked(closeToTray);
        QTEST(fx.h->close(), "closes");
        QFETCH(bool, closes);
        QTRY_COMPARE(fx.tray().Active(), !closes);
        QTEST(fx.place(), "place");
        if (closes) return;
        // From the tray (or the minimised window) the close goes ahead.
        QVERIFY(fx.h->close());
        QVERIFY(!fx.h->isVisible());
    }

    // "Выход" ends the running program also while the window is hidden in the tray; closing to the tray
    // keeps it running. Both run the real event loop with the quit rule of the program.
    void exitEndsTheProgramFromTheTray_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("exit from the tray") << "exit" << 0;
        QTest::newRow("close to the tray keeps running") << "close" << 7;
    }
    void exitEndsTheProgramFromTheTray() {
        QFETCH(QString, action);
        QApplication::setQuitOnLastWindowClosed(false);
        TrayFixture fx(true);
        QVERIFY(fx.active());
        fx.h->optMinToTray->setChecked(true);
        fx.h->optCloseToTray->setChecked(true);
        QTimer::singleShot(0, &fx.h.form(), [&] {
            if (action == "exit") {
                fx.h->showMinimized(); // into the tray
                QVERIFY(QTest::qWaitFor([&] { return fx.h->isHidden(); }));
                fx.h->miExit->trigger();
            } else {
                fx.h->close();
            }
        });
        QTimer::singleShot(500, &fx.h.form(), [] { QCoreApplication::exit(7); });
        QTEST(QCoreApplication::exec(), "exitCode");
        QCOMPARE(fx.place(), QString("hidden"));
        QVERIFY(fx.tray().Active()); // until the window goes away with the program
    }

    void activationSearchesWhenAsked_data() {
        QTest::addColumn<bool>("option");
        QTest::addColumn<int>("rows");
        QTest::newRow("off") << false << 1;
        QTest::newRow("on") << true << 2;
    }
    void activationSearchesWhenAsked() {
        QFETCH(bool, option);
        TrayFixture fx(false);
        QVERIFY(fx.active());
        fx.h->optActivateAutoSearch->setChecked(option);
        fx.h->PageCon->setCurrentWidget(fx.h->tsOptions);
        QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &inactive);
        QCOMPARE(fx.rows(), 1);
        QApplicationStateChangeEvent active(Qt::ApplicationActive);
        QCoreApplication::sendEvent(qApp, &active);
        QTEST(fx.rows(), "rows");
        QCOMPARE(fx.h->PageCon->currentWidget(), fx.h->tsOptions);
    }

    void hintsSwitchOffAtOnce() {
        FormHarness h;
        h->show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.form()));
        const auto hintOf = [&](QWidget* w) {
            QToolTip::hideText(); // only starts the tip's fading
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QString("still shown");
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(w, &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(hintOf(h->bSearch), QString("ctrl+F"));
        h->optHideHints->setChecked(true);
        QCOMPARE(hintOf(h->bSearch), QString());
        QCOMPARE(hintOf(h->tbVolume), QString());
        h->optHideHints->setChecked(false);
        QCOMPARE(hintOf(h->tbVolume), h->tbVolume->toolTip());
    }

    // An automatic search never raises a box: a folder that is gone is said in the status bar, and the
    // window stays usable (the next activation says it again, no box either).
    void activationWithAMissingFolderShowsNoBox() {
        TrayFixture fx(false);
        QVERIFY(fx.active());
        fx.h->optActivateAutoSearch->setChecked(true);
        fx.h.setPath(fx.tree.root() + "gone");
        MessageBox::clearShown();
        for (int i = 0; i < 2; ++i) {
            QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
            QCoreApplication::sendEvent(qApp, &inactive);
            QApplicationStateChangeEvent active(Qt::ApplicationActive);
            QCoreApplication::sendEvent(qApp, &active);
            QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(MessageBox::shown().value(0).text));
            QVERIFY2(fx.h.status().startsWith("Папка \"" + fx.tree.root() + "gone\" не найдена"),
                     qPrintable(fx.h.status()));
            QCOMPARE(fx.rows(), 1); // the list stays as it was
        }
    }

    // The activation that comes back from one of the program's own boxes starts no search; one that comes
    // back from another program does.
    void answeringABoxStartsNoSearch() {
        TrayFixture fx(false);
        QVERIFY(fx.active());
        fx.h->optActivateAutoSearch->setChecked(true);
        // A real box: the program loses the activation to it and gets it back when it is answered.
        QTimer::singleShot(0, &fx.h.form(), [] {
            QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
            QCoreApplication::sendEvent(qApp, &inactive);
            QTRY_VERIFY(QApplication::activeModalWidget());
            QApplication::activeModalWidget()->close();
        });
        MessageBox::show(&fx.h.form(), "Вопрос", "Заголовок");
        QApplicationStateChangeEvent back(Qt::ApplicationActive);
        QCoreApplication::sendEvent(qApp, &back);
        QCOMPARE(fx.rows(), 1);
        // A box that came while the program was in the background (an answer from the test's queue counts
        // as a box too): answering it brings the program back, and starts no search either.
        QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &inactive);
        Expect(1);
        MessageBox::show(&fx.h.form(), "Вопрос", "Заголовок");
        QCoreApplication::sendEvent(qApp, &back);
        QCOMPARE(fx.rows(), 1);
        // Away to another program and back: the search runs.
        QCoreApplication::sendEvent(qApp, &inactive);
        QCoreApplication::sendEvent(qApp, &back);
        QCOMPARE(fx.rows(), 2);
    }

    // Back from the tray, the automatic search finds the new file and keeps what the user did to the
    // rows it finds again: the typed new name, the order, the selection and the current row.
    void comingBackFromTheTrayKeepsTheWork() {
        TrayFixture fx(true);
        QVERIFY(fx.active());
        fx.h->optMinToTray->setChecked(true);
        fx.h->optTrayAutoSearch->setChecked(true);
        fx.tree.file("c.tmp", "x");
        fx.h.search(); // a.tmp, b.tmp, c.tmp
        fx.tree.file("0.tmp", "x");
        // The name typed on the rename page for b.tmp, still in the box; the list sorted by name, falling.
        fx.h->resultList().SortBy(0, false);
        QCOMPARE(fx.h.captions(), (QStringList{"c.tmp", "b.tmp", "a.tmp"}));
        fx.h->lwFiles->setCurrentItem(fx.h->lwFiles->topLevelItem(1));
        fx.h->lwFiles->topLevelItem(2)->setSelected(true); // a.tmp too
        QCOMPARE(fx.h->lFullPath->text(), QString("b.tmp"));
        fx.h->eNewName->setText("My song");
        fx.h->eNewExt->setText("mp3");

        fx.h->showMinimized();
        QTRY_COMPARE(fx.place(), QString("hidden"));
        fx.tray().trayActivated(QSystemTrayIcon::Trigger);
        QTRY_COMPARE(fx.place(), QString("normal"));

        QCOMPARE(fx.h.captions(), (QStringList{"c.tmp", "b.tmp", "a.tmp", "0.tmp"}));
        QCOMPARE(fx.h->lwFiles->topLevelItem(1)->text(1), QString("My song.mp3"));
        QVERIFY(fx.h->lwFiles->header()->isSortIndicatorShown());
        QCOMPARE(fx.h->lwFiles->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        QStringList selected;
        for (QTreeWidgetItem* item : fx.h->lwFiles->selectedItems())
            selected << item->text(0);
        selected.sort();
        QCOMPARE(selected, (QStringList{"a.tmp", "b.tmp"}));
        QCOMPARE(fx.h->lwFiles->currentItem()->text(0), QString("b.tmp"));
        QCOMPARE(fx.h->eNewName->text(), QString("My song"));
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // The tray shows the program's own icon.
    void theTrayIconIsTheProgramsIcon() {
        FormHarness h;
        const QImage tray = h->TGTrayIcon->Icon().pixmap(32, 32).toImage();
        const QImage program = ProgramIcon().pixmap(32, 32).toImage();
        QVERIFY(!tray.isNull());
        QCOMPARE(tray, program);
    }
};

QTEST_MAIN(TrayTest)
#include "tst_tray.moc"
