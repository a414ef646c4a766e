#pragma once
// The values a custom job picks, read from its ECU's description: each
// selector of a measuring job's arguments names a row of the job's table,
// whose short name gives the result (ENG_NAVRG is STAT_ENG_NAVRG_WERT). What
// the simulation answers such a job with. A job's picks are read once per
// ECU, job and arguments; a table that does not read is tried again a
// second later, not at every run. Safe to ask from the runner's thread.
#include "selectedresults.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <log4cplus/logger.h>
#include <mutex>

class CustomJobSelection : public SelectedResults
{
public:
    CustomJobSelection();

    bool select(const CJob &job, QStringList &names, QString &problem) const override;

private:
    // The picks of the job's arguments; false when its table does not read.
    bool read(const QString &ecu, const QString &jobName, const QString &table, const QString &arguments,
              QStringList &names, QString &problem) const;

    mutable std::mutex mutex;
    // By ECU, job and arguments.
    mutable QHash<QString, QStringList> picks;
    struct Unread
    {
        QString problem;
        qint64 at = 0; // on the clock
    };
    // Jobs whose table did not read at their last try, told on the terminal
    // once until it reads.
    mutable QHash<QString, Unread> unreadable;
    QElapsedTimer clock;
    log4cplus::Logger logger;
};
