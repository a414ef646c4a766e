#pragma once
// Readings of an AEM air/fuel ratio controller as the source gives them: one
// decimal each, now and then one without a number, two of one time stamp;
// and what a plot's read-out must show with the cursor between them: a
// reading the source gave, the one in force at the cursor's time (the last
// at or before it), never a point on the line between two, which no source
// gave. The same table serves every window that shows the read-out.
#include "cjob.h"

class QwtPlot;

#include <QString>
#include <QVector>

namespace AemReadings {
extern const char *const JobName;    // "AEM_AFR"
extern const char *const ResultName; // "AEM_AFR_VALUE"

struct Reading
{
    qint64 time;  // ms after the time origin of the readings
    double value; // NaN: a reading without a number
};
QVector<Reading> readings();
// The source's job of one reading stamped at stamp (ms since the epoch),
// filled as the AEM source fills it.
CJob job(double value, qint64 stamp);
// The job the source's plot window is opened for.
CJob sourceJob();
// The read-out's cases: columns "cursor" (qint64, ms after the time origin)
// and "shown" (QString: the value's text, empty where no reading is in
// force).
void addCases();
// The mouse on the plot at x, in the plot's own time: the read-out shows
// shown, or nothing where shown is empty. A failure is the test's.
void checkReadOut(QwtPlot *plot, double x, const QString &shown);
} // namespace AemReadings
