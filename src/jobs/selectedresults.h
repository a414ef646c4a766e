#pragma once
// Which of an ECU's measured values a job's arguments pick, as only the
// ECU's description tells: a measuring job given selectors answers with just
// the values they name. The simulation answers such a job the same way, but
// reads no ECU description of its own; the catalogue, which reads them,
// implements this. Asked from the runner's thread.
#include <QStringList>

class CJob;

class SelectedResults
{
public:
    virtual ~SelectedResults() = default;

    // True when the job picks its values by its arguments: names then holds
    // the names of the results they pick, in argument order, each once
    // (none when no selector names a value), or, where the description that
    // tells them does not read, problem says why and the job gives none.
    // False for a job that picks nothing by its arguments: it gives every
    // value it has.
    virtual bool select(const CJob &job, QStringList &names, QString &problem) const = 0;
};
