/*
 * Builds the test data for the AEM air/fuel source: a table of readings, a job carrying one
 * reading, and the read-out cases with their check against a plot. job() starts from sourceJob(),
 * so every reading's job has the window job's name and title. It then adds one result named
 * ResultName, holding a real or, for NaN, no number. addCases() declares the data rows that a test
 * then passes to checkReadOut() one by one.
 */
#include "aemreadings.h"

#include "extsourcejob.h"
#include "exactnumber.h"
#include "extsourceresult.h"
#include "readoutprobe.h"

#include <QtTest>
#include <cmath>
#include <limits>

namespace AemReadings {
const char *const JobName = "AEM_AFR";
const char *const ResultName = "AEM_AFR_VALUE";

QVector<Reading> readings()
{
    // NaN marks the reading without a number; job() turns it into a result with no number, not a
    // real.
    const double none = std::numeric_limits<double>::quiet_NaN();
    // The cases rely on this order: at 5500 the NaN at 5000 is passed over and 13.1 from 4000 is
    // expected, and at 7500 the second of the two readings at 7000, 14.2, is expected.
    return {{2000, 14.9}, {3000, 12.8}, {4000, 13.1}, {5000, none}, {6000, 13.4},
            {7000, 14.6}, {7000, 14.2}, {8000, 14.7}, {9000, 14.7}};
}

CJob job(double value, qint64 stamp)
{
    CJob job = sourceJob();
    job.timeStamp = stamp;
    CJobResult result;
    result.name = ResultName;
    result.displayName = "Air/fuel ratio";
    if (std::isnan(value))
        ExactNumber::setNoNumber(result);
    else
        ExtSourceResult::setReal(result, value);
    job.addResult(result);
    return job;
}

CJob sourceJob()
{
    CJob job = ExtSourceJob::make(std::string(JobName));
    job.jobTitle = "AEM air/fuel ratio";
    return job;
}

void addCases()
{
    QTest::addColumn<qint64>("cursor");
    QTest::addColumn<QString>("shown");
    // A line between the readings would give 13.85, 13.22, 12.86, 13.325
    // and 14.45.
    QTest::newRow("before the first reading") << qint64(1500) << QString();
    QTest::newRow("between two readings") << qint64(2500) << QString("14.9");
    QTest::newRow("close before the next reading") << qint64(2800) << QString("14.9");
    QTest::newRow("just past a reading") << qint64(3200) << QString("12.8");
    QTest::newRow("past a reading without a number") << qint64(5500) << QString("13.1");
    QTest::newRow("past two readings of one time") << qint64(7500) << QString("14.2");
    QTest::newRow("after the last reading") << qint64(9500) << QString();
}

void checkReadOut(QwtPlot *plot, double x, const QString &shown)
{
    ReadOutProbe::moveTo(plot, x);
    if (shown.isEmpty()) {
        // Waiting for an empty list could pass at once, before the move is handled; the fixed wait
        // lets the move take effect before the read-out must be empty.
        QTest::qWait(50);
        QCOMPARE(ReadOutProbe::values(plot), QStringList());
    } else {
        // Retries until the box shows exactly this one value, or fails at the timeout.
        QTRY_COMPARE(ReadOutProbe::values(plot), QStringList{shown});
    }
}
} // namespace AemReadings
