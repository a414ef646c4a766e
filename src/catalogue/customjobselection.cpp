/*
 * Finds the result names a measuring job picks and caches them per ECU, job and argument string
 * under one mutex. select checks the cache and the recent failures under the lock, then calls read
 * without it; read loads the job's table from the ECU's .prg file and resolves the arguments
 * through CustomJobTables::selectorRows. Picks stay cached for the object's life, while a failure
 * is kept with its time so the table is read again only after the retry delay.
 */
#include "customjobselection.h"

#include "cjob.h"
#include "customjobtables.h"
#include "jobargumentrules.h"
#include "kelvolog.h"
#include "latin1.h"
#include "prgfilereader.h"

#include <memory>

CustomJobSelection::CustomJobSelection()
    : logger(KelvoLog::get("customjobseditor"))
{
    // Started here because failure times and the retry test in select are measured on this clock.
    clock.start();
}

bool CustomJobSelection::select(const CJob &job, QStringList &names, QString &problem) const
{
    // Tried again after this long: a description being repaired is taken
    // soon, but a broken one is not scanned with every run.
    constexpr qint64 RetryMs = 1000;
    names.clear();
    problem.clear();
    // Returns false only for a job without arguments or without a selector table; every other path
    // returns true, with names empty and problem set when the table did not read.
    if (job.arguments.empty())
        return false;
    const QString jobName = Latin1::toQString(job.jobName);
    const QString table = JobArgumentRules().getTableName(jobName);
    // Only the measuring jobs pick by their arguments.
    if (table.isEmpty())
        return false;
    const QString ecu = Latin1::toQString(job.ecuName);
    const QString arguments = Latin1::toQString(job.arguments);
    // Tabs separate the parts: ECU E1, job J and arguments 1;2 give the key "E1\tJ\t1;2".
    const QString key = ecu + QLatin1Char('\t') + jobName + QLatin1Char('\t') + arguments;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto hit = picks.constFind(key);
        if (hit != picks.constEnd()) {
            names = *hit;
            return true;
        }
        const auto failed = unreadable.constFind(key);
        // A failure recorded at 5000 ms answers its stored problem up to 5999 ms; a call at 6000
        // ms or later reads the table again.
        if (failed != unreadable.constEnd() && clock.elapsed() - failed->at < RetryMs) {
            problem = failed->problem;
            return true;
        }
    }
    // Read without the lock: a table read scans the file.
    QStringList read;
    const bool readable = this->read(ecu, jobName, table, arguments, read, problem);
    std::lock_guard<std::mutex> lock(mutex);
    if (!readable) {
        // Warns only on a key's first failure; removing the key after a good read lets a later
        // failure be logged anew.
        if (!unreadable.contains(key))
            LOG4CPLUS_WARN_FMT(logger, "%s", KELVO_QS(problem));
        unreadable.insert(key, Unread{problem, clock.elapsed()});
        return true;
    }
    unreadable.remove(key);
    picks.insert(key, read);
    names = read;
    return true;
}

bool CustomJobSelection::read(const QString &ecu, const QString &jobName, const QString &table,
                              const QString &arguments, QStringList &names, QString &problem) const
{
    PRGFileReader reader;
    const QString file = ecu + QStringLiteral(".prg");
    const std::unique_ptr<PRGTable> text(reader.readTable(file, table));
    if (!text) {
        problem = QStringLiteral("%1 %2 '%3': table %4 of %5 does not read, so no value is picked")
                      .arg(ecu, jobName, arguments, table, file);
        return false;
    }
    const CustomJobTables::SelectorRows rows =
        CustomJobTables::selectorRows(text->text, table, ecu, jobName, arguments, nullptr);
    if (!rows.problem.isEmpty())
        LOG4CPLUS_WARN_FMT(logger, "%s %s: %s", KELVO_QS(ecu), KELVO_QS(jobName), KELVO_QS(rows.problem));
    for (const QString &result : rows.results) {
        // Empty results, from selectors that name no row, are dropped and duplicates are kept
        // once, compared case-insensitively: results A, empty, a give names [A].
        if (!result.isEmpty() && !names.contains(result, Qt::CaseInsensitive))
            names << result;
    }
    LOG4CPLUS_DEBUG_FMT(logger, "%s %s '%s' picks: %s", KELVO_QS(ecu), KELVO_QS(jobName), KELVO_QS(arguments),
                        KELVO_QS(names.join(QLatin1Char(','))));
    return true;
}
