#pragma once
// Answers jobs without a car: canned and random results chosen by the job's
// ECU name and job name, for the "simulation" start word. A job that picks
// its values by its arguments (a custom job) gets just those.
#include "cjobresult.h"

#include <QObject>
#include <memory>
#include <random>
#include <string>

class CJob;
class SelectedResults;
class TranslationMgr;

class EdiabasJobSimulation : public QObject
{
    Q_OBJECT
public:
    enum { RandMax = 32767 };

    // Seeds the generator with the current time in seconds.
    explicit EdiabasJobSimulation(QObject *parent = nullptr);

    // Stamps the job with the current time and appends the results of its
    // ECU row and of its job row, or of these the ones its arguments pick,
    // then translates the result names.
    // False when the job cannot be answered; its error text says why.
    bool getJob(CJob &job);

    // Tells which values a job's arguments pick; without it every job gets
    // every result of its rows. Set before the first job runs.
    void setSelectedResults(std::shared_ptr<const SelectedResults> selection);

    // A "real" result of rand * high / 32767 (low is not used).
    CJobResult randomResult(std::string name, double low, double high);

    // Restarts the random sequence, so that a run can be repeated.
    void seed(quint32 value);
    // One draw from 0 to 32767.
    int rand();

    int callCount = 0;

private:
    // Keeps the picked results, in the order picked; a picked value the
    // rows do not give is simulated as well.
    void keepPicked(CJob &job, const QStringList &names);

    TranslationMgr *translator;
    std::shared_ptr<const SelectedResults> selectedResults;
    std::minstd_rand generator;
};
