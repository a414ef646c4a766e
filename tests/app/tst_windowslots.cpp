// Every window of the program, opened as a user opens it in the demo: the
// main window, each window of its menus (the hidden ones too), the tool and
// tester windows, the dialogs the windows open, a job's plot window and a
// device's. None may make Qt say that a slot met no signal of its name
// ("QMetaObject::connectSlotsByName: No matching signal for ...") or that a
// connection found no signal or slot: a slot named after a signal of a
// child the window does not have, or a connection made by name that does
// not hold, is a control that does nothing.
#include "basic2dchart.h"
#include "chart3d.h"
#include "csvgraphwindow.h"
#include "demosession.h"
#include "extloggersetupwindow.h"
#include "gaugecontainer.h"
#include "lastsubwindow.h"
#include "mainwindow.h"
#include "managecustomjobform.h"
#include "mdiarea.h"
#include "modalanswerer.h"
#include "multicurveplotwindow.h"
#include "playbacktester.h"
#include "plotwindow.h"
#include "prgtabletest.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QMutex>
#include <QPushButton>
#include <QtTest>
#include <functional>

namespace {

// What Qt says of slots and signals it could not match, while a test runs.
QMutex messagesMutex;
// Filled by collect and emptied by takeMessages, both under messagesMutex, because Qt may call the
// message handler from any thread that logs.
QStringList slotMessages;
// The handler that was installed before collect; initTestCase records it, collect passes every
// message on to it, and cleanupTestCase puts it back.
QtMessageHandler previousHandler = nullptr;

// Keeps a message once if it holds any of the marks, then passes every message, kept or not, to
// the earlier handler so test output still shows it.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A message such as "QObject::connect: No such signal ..." holds two marks; the break after
    // the first match stores it only once.
    static const char *const marks[] = {"connectSlotsByName", "No matching signal", "No such signal",
                                        "No such slot", "QObject::connect"};
    for (const char *mark : marks) {
        if (message.contains(QLatin1String(mark))) {
            QMutexLocker lock(&messagesMutex);
            slotMessages << message;
            break;
        }
    }
    // When no earlier handler was recorded, the message is only collected here and is not passed
    // on.
    if (previousHandler)
        previousHandler(type, context, message);
}

// Copies and clears in one locked step, so no message can land between the copy and the clear and
// be lost; callers use it both to drop old messages and to read a row's own.
QStringList takeMessages()
{
    QMutexLocker lock(&messagesMutex);
    const QStringList taken = slotMessages;
    slotMessages.clear();
    return taken;
}

// Looks the action up by object name among the main window's descendants and returns false when it
// is absent. Processing events afterwards lets whatever the trigger posted run before the caller
// counts windows.
bool trigger(MainWindow &w, const char *action)
{
    auto *a = w.findChild<QAction *>(action);
    if (!a)
        return false;
    a->trigger();
    QCoreApplication::processEvents();
    return true;
}

QString demoLog()
{
    return QStringLiteral("demo-drive.csv");
}

// A way of opening windows; false when the window did not come.
using Opening = std::function<bool(DemoSession &)>;

// The menu actions that open a window of their own.
const char *const windowActions[] = {
    "actionTranslations", "actionDatatable", "actionExternal_source", "actionPLX_Config",
    "actionInnovate_Config", "actionInnovate", "actionDetect_ECU", "actionTrace",
    "actionJob_Tool", "actionCustom_jobs", "actionTables", "actionMulti_plot_window",
    "actionMLV", "actionChart2D", "actionDDE6_M47", "actionSerial_Port",
    "actionData_Sender", "actionGauges", "actionUsb", "action14point7",
    "actionLogging", "actionPlayBackTester", "actionDonate",
    // Hidden from the menus, reachable all the same.
    "actionMisc", "actionSerial_Port_2",
};

// Built anew on each call: a data row stores only an index into this list, so the list must come
// out in the same order every time, which its fixed construction gives.
QList<QPair<QString, Opening>> openings()
{
    QList<QPair<QString, Opening>> list;
    list << qMakePair(QStringLiteral("main window"), Opening([](DemoSession &) { return true; }));
    for (const char *action : windowActions) {
        // The action pointer is captured by value; it points into the static windowActions table,
        // so it stays valid for as long as the opening runs.
        list << qMakePair(QString::fromLatin1(action), Opening([action](DemoSession &demo) {
                              MainWindow &w = demo.window();
                              // Counts are taken before the trigger. Success needs one more MDI
                              // sub-window or one more top-level widget, e.g. 2 sub-windows
                              // becoming 3; a missing action fails at once through the
                              // short-circuit.
                              const int subs = w.mdi()->subWindowList().size();
                              const int tops = QApplication::topLevelWidgets().size();
                              return trigger(w, action)
                                  && (w.mdi()->subWindowList().size() > subs
                                      || QApplication::topLevelWidgets().size() > tops);
                          }));
    }
    list << qMakePair(QStringLiteral("Log Viewer with a log"), Opening([](DemoSession &demo) {
                          // A file dialog is pointed at the demo log in the session's work
                          // directory and accepted; any other dialog is left as it is.
                          ModalAnswerer answerer([&demo](QWidget *dialog) {
                              if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                                  files->selectFile(demo.workDir().filePath(demoLog()));
                                  static_cast<QDialog *>(files)->accept();
                              }
                          });
                          trigger(demo.window(), "actionOpen_CSV");
                          // Success is judged only by a Log Viewer sub-window existing afterwards,
                          // not by the trigger's result.
                          return lastSubWindowOf<CSVGraphWindow>(demo.window()) != nullptr;
                      }));
    list << qMakePair(QStringLiteral("PlayBack of a log"), Opening([](DemoSession &demo) {
                          trigger(demo.window(), "actionPlayBackTester");
                          PlayBackTester *tester = lastSubWindowOf<PlayBackTester>(demo.window());
                          if (!tester)
                              return false;
                          // If the demo log is not in the list, findText gives -1 and the
                          // selection is cleared.
                          auto *files = tester->findChild<QComboBox *>("cmbCsvFile");
                          files->setCurrentIndex(files->findText(demoLog()));
                          tester->findChild<QPushButton *>("pushButton_5")->click();
                          // Waits up to 20000 ms for the gauge screen, and also needs a Log Viewer
                          // window to have opened.
                          return QTest::qWaitFor([tester] { return tester->gaugeScreen() != nullptr; }, 20000)
                                 && lastSubWindowOf<CSVGraphWindow>(demo.window()) != nullptr;
                      }));
    list << qMakePair(QStringLiteral("plot window, its dialogs and gauges"), Opening([](DemoSession &demo) {
                          PlotWindow *plot = demo.openPlotWindow("MSV70", "Measurement values", 3);
                          if (!plot)
                              return false;
                          // Job parameters: its dialog, closed at once.
                          ModalAnswerer answerer([](QWidget *dialog) {
                              if (auto *d = qobject_cast<QDialog *>(dialog))
                                  d->reject();
                          });
                          plot->runMenuAction(QStringLiteral("Job parameters"));
                          // Exactly one dialog must have been answered; none or several means the
                          // menu action did not work as a user would see it.
                          if (answerer.dialogsAnswered() != 1)
                              return false;
                          DemoSession::tickResults(plot, true, 2);
                          QTest::mouseClick(plot->findChild<QPushButton *>("btnGauge"), Qt::LeftButton);
                          QTest::mouseClick(plot->findChild<QPushButton *>("btnMultiCurve"), Qt::LeftButton);
                          // Both windows opened by the two buttons must exist for the opening to
                          // count.
                          return lastSubWindowOf<GaugeContainer>(demo.window())
                                 && lastSubWindowOf<MultiCurvePlotWindow>(demo.window());
                      }));
    list << qMakePair(QStringLiteral("multi-curve plot settings"), Opening([](DemoSession &demo) {
                          trigger(demo.window(), "actionMulti_plot_window");
                          MultiCurvePlotWindow *plot = lastSubWindowOf<MultiCurvePlotWindow>(demo.window());
                          if (!plot)
                              return false;
                          ModalAnswerer answerer([](QWidget *dialog) {
                              if (auto *d = qobject_cast<QDialog *>(dialog))
                                  d->reject();
                          });
                          // The preferences handler is called directly and must open exactly one
                          // dialog, which is rejected.
                          plot->onPreferences();
                          return answerer.dialogsAnswered() == 1;
                      }));
    list << qMakePair(QStringLiteral("custom jobs: new job and table"), Opening([](DemoSession &demo) {
                          trigger(demo.window(), "actionCustom_jobs");
                          ManageCustomJobForm *form = lastSubWindowOf<ManageCustomJobForm>(demo.window());
                          if (!form)
                              return false;
                          ModalAnswerer answerer([](QWidget *dialog) {
                              if (auto *d = qobject_cast<QDialog *>(dialog))
                                  d->reject();
                          });
                          // The new-job button's dialog is rejected. The second button must open a
                          // table window rather than a dialog, since exactly one dialog is allowed
                          // in total.
                          form->findChild<QPushButton *>("btnNewJob")->click();
                          form->findChild<QPushButton *>("pushButton")->click();
                          return answerer.dialogsAnswered() == 1
                                 && lastSubWindowOf<PRGTableTest>(demo.window()) != nullptr;
                      }));
    list << qMakePair(QStringLiteral("3-D charts"), Opening([](DemoSession &demo) {
                          trigger(demo.window(), "actionChart2D");
                          Basic2DChart *chart = lastSubWindowOf<Basic2DChart>(demo.window());
                          if (!chart)
                              return false;
                          QTest::mouseClick(chart->findChild<QPushButton *>("btnChart3D"), Qt::LeftButton);
                          QTest::mouseClick(chart->findChild<QPushButton *>("btn3DLast"), Qt::LeftButton);
                          // Both 3-D buttons are clicked, but the check only needs at least one
                          // Chart3D window.
                          return lastSubWindowOf<Chart3D>(demo.window()) != nullptr;
                      }));
    list << qMakePair(QStringLiteral("device plot window"), Opening([](DemoSession &demo) {
                          // The demo's MTS port, from its Innovate script.
                          MainWindow &w = demo.window();
                          trigger(w, "actionExternal_source");
                          ExtLoggerSetupWindow *setup = lastSubWindowOf<ExtLoggerSetupWindow>(w);
                          if (!setup)
                              return false;
                          auto *devices = setup->findChild<QComboBox *>("comboBox");
                          devices->setCurrentIndex(devices->findText("Innovate MTS"));
                          setup->findChild<QComboBox *>("cmbComPort")->setEditText("MTS-1");
                          // Plot windows are counted before the click; success needs at least one
                          // more after it.
                          const int before = w.plotWindows().size();
                          QTest::mouseClick(setup->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
                          return w.plotWindows().size() > before;
                      }));
    return list;
}

} // namespace

// Runs each way of opening windows as its own data row, in a fresh demo session, and fails a row
// when Qt reported an unmatched slot or a failed connection while that row ran.
class TestWindowSlots : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void noSlotWithoutItsSignal_data();
    void noSlotWithoutItsSignal();
};

void TestWindowSlots::initTestCase()
{
    // Installed once for the whole run so messages from every row are seen; the previous handler
    // is kept for forwarding and for restoring.
    previousHandler = qInstallMessageHandler(collect);
}

void TestWindowSlots::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

void TestWindowSlots::noSlotWithoutItsSignal_data()
{
    // A row carries only an index into openings(), because the std::function openings are not
    // stored in the test data.
    QTest::addColumn<int>("opening");
    const auto list = openings();
    for (int i = 0; i < list.size(); ++i)
        QTest::newRow(qPrintable(list.at(i).first)) << i;
}

void TestWindowSlots::noSlotWithoutItsSignal()
{
    QFETCH(int, opening);
    // Throws away messages logged before this row, for example by earlier rows or by setup.
    takeMessages();
    {
        // The block scope destroys the session before messages are read, so connections made or
        // broken while its windows close also count.
        DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
        QVERIFY(demo.isReady());
        QVERIFY(openings().at(opening).second(demo));
        // Windows that set themselves up later (a timer, a queued call).
        QTest::qWait(200);
    }
    const QStringList messages = takeMessages();
    // On failure, the collected messages are printed, one per line, as the reason.
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
}

QTEST_MAIN(TestWindowSlots)
#include "tst_windowslots.moc"
