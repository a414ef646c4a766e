#pragma once
// What one column of a CSV log holds: the field of a row it is read from
// (field 0 is the time), the job it belongs to (only ECU name, job name and
// virtual name are set) and the name its result gets. resultName may be a
// translation; sideFileName keeps the name as the log's side file (or its
// header) gives it, for matching against definitions written for it.
#include "cjob.h"
#include "exactnumber.h"

#include <QString>
#include <string>

class JobInfo
{
public:
    JobInfo() = default;
    JobInfo(int column, const CJob &job, const QString &resultName, const QString &sideFileName = QString())
        : column(column), job(job), resultName(resultName),
          sideFileName(sideFileName.isNull() ? resultName : sideFileName)
    {
    }

    // Byte data (format 7, or a source's raw "string" bytes): its cells
    // are read back as the texts they are, never as numbers.
    bool isByteData() const { return ExactNumber::isByteData(format, typeName); }

    int column = 0;
    CJob job;
    QString resultName;
    QString sideFileName;
    // The job's own name of the result, where the side file gives it (logs
    // written before it did do not): tells apart two columns of one job
    // titled alike.
    QString jobResultName;
    // resultName was named apart from another column of its job.
    bool namedApart = false;
    // The result's format and type as the side file gives them; -1 and none
    // where it does not (logs written before it did, logs without a side
    // file): such cells are read as numbers.
    int format = -1;
    std::string typeName;
    // The name the views show where another job's column has the same one:
    // with its ECU, as the logger's own lists name it; empty where the name
    // alone tells the column.
    QString shownName;
};
