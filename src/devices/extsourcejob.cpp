/*
 * Makes a source's pseudo job: a default job named as that source's.
 */
#include "extsourcejob.h"

#include "latin1.h"

CJob ExtSourceJob::make(const std::string &jobName)
{
    CJob job;
    name(job, jobName);
    return job;
}

CJob ExtSourceJob::make(const QString &jobName)
{
    return make(Latin1::toStd(jobName));
}
