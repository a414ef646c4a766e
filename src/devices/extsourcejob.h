#pragma once
// The pseudo job of an external source: what the setup window opens the
// source's plot window on, and what every reading and every failure of the
// source carries. The data logger, the gauges and the plots tell jobs
// apart by ECU and display name, so the three must be one job to them: the
// source's job name, and no ECU (a device is none, and no ECU's job of a
// name is taken for it). Every source makes its jobs here.
#include "cjob.h"

#include <QString>
#include <string>

class ExtSourceJob
{
public:
    // A fresh job of the source of that job name.
    static CJob make(const std::string &jobName);
    static CJob make(const QString &jobName);
    // Names a job handed in (by a reader) as the source's; once per reading.
    static void name(CJob &job, const std::string &jobName)
    {
        job.ecuName.clear();
        job.jobName = jobName;
    }
};
