// What a plot window opened for a raw serial ECU's job shows when the ECU's
// reply is bad: the demo's MRMA24_SERIAL on a pseudo-terminal, its job run
// by the runner and handed to the window as the runner thread hands it.
// A reply with a wrong check byte and a refusal give no value: the job
// fails with the reason, the status line says it and the table keeps the
// last readings. A reply too short for the table's rows gives the values
// it holds and no number for the others, in the same rows. The next good
// reply goes on as before.
#include "crunner.h"
#include "exactnumber.h"
#include "jobqueue.h"
#include "plotwindow.h"
#include "plotwindowfeed.h"
#include "ptydevice.h"
#include "resulttablemodel.h"
#include "resulttableview.h"
#include "scriptedecu.h"
#include "workdir.h"

#include <QLabel>
#include <QSettings>
#include <QtTest>
#include <cmath>

namespace {

// Two replies of the demo's ECU (demo/devices/ecu.hex): battery at byte 5
// (150 and 151 steps of 0,08139 V), lambda at byte 8 (steps of 6.0278 mV
// above 302.78 mV: 50 and 76).
const char goodFirst[] = "8CF31261A1963C78325A1E28644080D3";
const char goodNext[] = "8CF31261A1973F7D4C5A1F296540A31C";

// The text of a value cell as the number it shows; empty when it shows none.
QString shownNumber(const QString &cell)
{
    double value = 0;
    return ExactNumber::read(cell, value) ? ExactNumber::of(value) : QString();
}

} // namespace

class TestSerialReplyPlot : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void badReplyInThePlotWindow_data();
    void badReplyInThePlotWindow();
};

void TestSerialReplyPlot::initTestCase()
{
    PlotWindowFeed::startReceiver();
}

void TestSerialReplyPlot::badReplyInThePlotWindow_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    // What the battery, MAF_MES and lambda rows show after it.
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("wrong check byte")
        << ScriptedEcu::hex("8CF31261A1100102030405060708098A") << int(CRunner::SerialFailed)
        << "Wrong check byte: expected 0xD0, received 0x8A" << QStringList{"12.2085", "60", "604.17"};
    QTest::newRow("refusal") << ScriptedEcu::hex("83F3127F21123A") << int(CRunner::SerialFailed)
                             << "Refused by the ECU: service 0x21, reason 0x12 (sub-function not supported or "
                                "invalid format)"
                             << QStringList{"12.2085", "60", "604.17"};
    // Five data bytes: the lambda probe's byte 8 would be the check byte.
    QTest::newRow("short reply") << ScriptedEcu::hex("85F31261A1A011225F") << 0 << QString()
                                 << QStringList{"13.0224", "17", ""};
}

void TestSerialReplyPlot::badReplyInThePlotWindow()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QFETCH(QString, error);
    QFETCH(QStringList, shown);

    WorkDir wd;
    QVERIFY(wd.write("ecudata/MRMA24_DATATABLE", QByteArray()));
    PtyDevice dev;
    QVERIFY(dev.isOpen());
    {
        QSettings ini("kelvo.ini", QSettings::IniFormat);
        ini.setValue("serial/port", dev.slavePath());
        ini.setValue("serial/pause_before", 0);
        ini.setValue("serial/pause_read", 0);
        ini.setValue("serial/pause_after", 0);
    }
    ScriptedEcu ecu(dev, ScriptedEcu::Check::Sum);
    ecu.on(ScriptedEcu::hex("8212F321A1"),
           QList<EcuAnswer>{EcuAnswer::reply(QByteArray::fromHex(goodFirst)), EcuAnswer::reply(reply),
                            EcuAnswer::reply(QByteArray::fromHex(goodNext))});
    ecu.start();

    CJob job("MRMA24_SERIAL", "STATUS_MESSWERTE");
    job.telegram = "8212F321A1";
    PlotWindow w(job);
    PlotWindowFeed::connect(&w);
    CJob queued = w.job();
    JobQueue::instance()->addJob(queued);
    w.resize(900, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ResultTableModel *model = w.findChild<ResultTableView *>("tableView")->tableModel();
    auto *status = w.findChild<QLabel *>("errorStatus");
    QVERIFY(status);

    CRunner runner;
    // One run of the job, handed to the window as the runner thread does.
    const auto run = [&runner, &job]() {
        CJob ran = job;
        const int rc = runner.runJob(ran);
        PlotWindowFeed::send(ran, rc);
        return std::make_pair(rc, ran);
    };
    const auto rowOf = [model](const char *name) {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->userData(row, 0).value<CJobResult>().name == name)
                return row;
        return -1;
    };
    const auto cells = [model, &rowOf]() {
        QStringList out;
        for (const char *name : {"STATUS_UBATT", "MAF_MES", "STATUS_LAMBDA"})
            out << shownNumber(model->data(model->index(rowOf(name), 2)).toString());
        return out;
    };

    // A good reply fills the table.
    QCOMPARE(run().first, 0);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 11, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(cells(), (QStringList{"12.2085", "60", "604.17"}), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Status: OK"), 20000);

    // The bad reply, as the window shows it.
    const std::pair<int, CJob> bad = run();
    if (code != 0)
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), "  Error: " + error, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(cells(), shown, 20000);
    // Given a refresh or two to take back what it should not show.
    QTest::qWait(1200);
    QCOMPARE(cells(), shown);
    QCOMPARE(model->rowCount(), 11);
    if (code == 0) {
        QCOMPARE(status->text(), QStringLiteral("Status: OK"));
        // Every row past the reply's data: no number, no 0.
        for (const char *name : {"TIA", "TIA_RAW", "xIGA_1", "TI_BANK_1", "ISAPWM_IS", "NW_POS", "LAM_11"}) {
            const int row = rowOf(name);
            QVERIFY2(row >= 0, name);
            QVERIFY2(model->data(model->index(row, 2)).toString().trimmed().isEmpty(), name);
        }
    }
    // As the job records it.
    QCOMPARE(bad.first, code);
    QCOMPARE(QString::fromStdString(bad.second.errorText), error);
    QCOMPARE(bad.second.getResultCount(), code == 0 ? 11 : 0);

    // The next good reply goes on.
    QCOMPARE(run().first, 0);
    QTRY_COMPARE_WITH_TIMEOUT(cells(), (QStringList{"12.28989", "63", "760.8928"}), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Status: OK"), 20000);
    QCOMPARE(model->rowCount(), 11);
    for (int row = 0; row < model->rowCount(); ++row)
        QVERIFY(!shownNumber(model->data(model->index(row, 2)).toString()).isEmpty());

    w.close();
    PlotWindowFeed::emptyQueue();
}

QTEST_MAIN(TestSerialReplyPlot)
#include "tst_serialreplyplot.moc"
