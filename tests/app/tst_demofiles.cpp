// The demo working directory stays coherent: its description files are what
// the writer makes of their sources, every listed ECU is one the simulation
// answers (the serial ECU one whose jobs its switched-on table decodes), and
// its translations, gauges and themes load.
#include "basic2dchartutils.h"
#include "cprgfile.h"
#include "csvjobparser.h"
#include "csvreader.h"
#include "ediabasstandin.h"
#include "customjobseditor.h"
#include "customjobtables.h"
#include "crunner.h"
#include "dataloggerset.h"
#include "ddecustomview.h"
#include "ecudatasolver.h"
#include "ecudatatable.h"
#include "ediabasjobsimulation.h"
#include "gaugedefmanager.h"
#include "jobargumentrules.h"
#include "joblistfilereader.h"
#include "latin1.h"
#include "prgfilereader.h"
#include "prgwriter.h"
#include "translationmgr.h"
#include "resultlookup.h"
#include "workdir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTranslator>
#include <cmath>
#include <QtTest>
#include <memory>

// QtTest runs these slots in the order they are declared. Several slots call
// QDir::setCurrent(demo), so the process's working directory stays changed for the slots after
// them.
class TestDemoFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void descriptionFilesMatchTheirSources();
    void catalogueListsTheSimulatedEcus();
    void serialEcuJobsDecode();
    void translationsLoad();
    void gaugesAndThemesLoad();
    void ediabasScriptListsDescriptionJobs();
    void ediabasAnswersDescribedResults();
    void customJobsResolve();
    void dieselJobCarriesEveryDashboardResult();
    void gaugeDefinitionsNameSimulatedResults();
    void speedGaugeReadsVehicleSpeed();
    void loggerPresetNamesSimulatedResults();
    void demoDriveLogReadsBack();

private:
    // The demo directory's path, set by initTestCase before any test slot runs; every test builds
    // its paths from it.
    QString demo;
};

void TestDemoFiles::initTestCase()
{
    demo = QStringLiteral(KELVO_SOURCE_DIR) + "/demo";
    // A failure in initTestCase stops the whole run, so no test runs against a directory without
    // its kelvo.ini.
    QVERIFY(QFileInfo(demo + "/kelvo.ini").isFile());
}

void TestDemoFiles::descriptionFilesMatchTheirSources()
{
    // For each ECU the .prg the writer builds from the source must equal the checked-in file byte
    // for byte.
    for (const char *ecu : {"MSV70", "D73N57C0", "GS19D"}) {
        QFile source(demo + "/sources/" + ecu + ".prgsrc");
        QVERIFY(source.open(QIODevice::ReadOnly));
        PrgWriter writer;
        QString error;
        QVERIFY2(writer.parseSource(source.readAll(), &error), qPrintable(error));
        QFile prg(demo + "/ecu/" + ecu + ".prg");
        QVERIFY2(prg.open(QIODevice::ReadOnly), qPrintable(prg.fileName()));
        QVERIFY2(prg.readAll() == writer.build(), qPrintable(QString(ecu) + " is out of date: rebuild it"
                                                             " with kelvo_prgwriter"));
    }
}

void TestDemoFiles::catalogueListsTheSimulatedEcus()
{
    // The reader's paths ("./ecu", the serial jobs directory, the ECU list) are relative, so they
    // resolve inside the demo.
    QDir::setCurrent(demo);
    JobListFileReader reader;
    reader.prgReader().setEcuDirectory("./ecu");
    reader.readBIVsFromdir(JobListFileReader::serialJobsDir(), true);
    reader.readFromPrg(JobListFileReader::ecuListPath());
    // An exact, ordered list: an ECU added to or dropped from the catalogue fails here.
    QCOMPARE(reader.getEcuNames(), (QStringList{"D73N57C0", "GS19D", "MRMA24_SERIAL", "MSV70"}));
    for (const QString &ecu : reader.getEcuNames()) {
        if (ecu.endsWith("_SERIAL"))
            continue; // scripts/device-demo.sh plays it: serialEcuJobsDecode
        // The returned description is owned by the caller and deleted after its job count is
        // checked.
        CPRGFile *prg = reader.createPrgFromPrg(ecu, true);
        QVERIFY(prg->getJobCount() >= 3);
        delete prg;
    }
}

// The serial ECU's jobs have rows in its table, which "ecudata" switches on,
// and declare the results those rows give, in their order: the plot window
// lists them as they come.
void TestDemoFiles::serialEcuJobsDecode()
{
    QDir::setCurrent(demo);
    JobListFileReader reader;
    std::unique_ptr<CPRGFile> prg(
        reader.createPrgFromCustomJobBIV("MRMA24_SERIAL.biv", true, JobListFileReader::serialJobsDir()));
    QVERIFY(prg);
    QVERIFY(prg->getJobCount() >= 1);
    EcuDataSolver solver;
    solver.loadTables();
    // Exactly one decoding table may load, and it must be the serial ECU's.
    QCOMPARE(solver.tableNames(), QStringList{"MRMA24"});
    for (int i = 0; i < prg->getJobCount(); ++i) {
        // A copy of the job is passed to the table lookups, not the description's own entry.
        CJob job = *prg->getJob(i);
        QVERIFY(job.hasTelegram());
        EcuDataTable *table = solver.getEcuDataTable(job);
        QVERIFY(table);
        QList<ResultInfoRow> rows;
        QVERIFY2(table->getResultsByTelegram(job, rows), job.telegram.c_str());
        QStringList given, declared;
        for (const ResultInfoRow &row : qAsConst(rows))
            given << row.JOBNAME;
        for (const CJobResult &r : job.results)
            declared << Latin1::toQString(r.name);
        // Declared results must match the rows' job names one for one and in the same order, since
        // the plot window lists them as they come.
        QCOMPARE(declared, given);
    }
}

void TestDemoFiles::translationsLoad()
{
    QTranslator translator;
    // With the delimiters "_." QTranslator drops name suffixes at those characters until a file is
    // found.
    QVERIFY(translator.load("jobs_all_en_EN", demo + "/translations", "_."));
    QCOMPARE(translator.translate("JOB_S", "STATUS_LMM"), QString("Air mass"));
    QCOMPARE(translator.translate("RES_L", "STAT_ENG_NAVRG_WERT"), QString("Engine speed"));
}

void TestDemoFiles::gaugesAndThemesLoad()
{
    QDir::setCurrent(demo);
    GaugeDefManager manager;
    manager.reload();
    GaugeScreenConf screen;
    // The same screen object is filled again by the second lookup, so each check reads the screen
    // just fetched.
    QVERIFY(manager.getSingleScreen("D73N57C0", "engine", &screen));
    QCOMPARE(screen.elements.size(), 3);
    QCOMPARE(screen.columns, 3);
    QVERIFY(manager.getSingleScreen("MSV70", "dash", &screen));
    QCOMPARE(screen.elements.size(), 3);
    // Exactly two theme style sheets, no more and no fewer.
    QCOMPARE(QDir(demo + "/themes").entryList({"*.qss"}).size(), 2);
}

void TestDemoFiles::ediabasScriptListsDescriptionJobs()
{
    QFile file(demo + "/ediabas/ediabas.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray json = file.readAll();
    QString error;
    QVERIFY2(EdiabasStandIn::checkScript(json, &error), qPrintable(error));

    // "_JOBS" of each described ECU names its description file's jobs, in order.
    const QJsonObject ecus = QJsonDocument::fromJson(json).object().value("ecus").toObject();
    QDir::setCurrent(demo);
    JobListFileReader reader;
    reader.prgReader().setEcuDirectory("./ecu");
    for (const QString ecu : {"MSV70", "D73N57C0", "GS19D"}) {
        QStringList described;
        CPRGFile *prg = reader.createPrgFromPrg(ecu, false);
        for (int i = 0; i < prg->getJobCount(); ++i)
            described << QString::fromLatin1(prg->getJob(i)->jobName.c_str());
        delete prg;
        QStringList scripted;
        // Path ecus.<ecu>.jobs._JOBS.sets: each set's first element carries a job name in its
        // "text".
        const QJsonArray sets =
            ecus.value(ecu).toObject().value("jobs").toObject().value("_JOBS").toObject().value("sets").toArray();
        for (const QJsonValue &set : sets)
            scripted << set.toArray().at(0).toObject().value("text").toString();
        // Order matters: the scripted names must list the description's jobs in the same order.
        QCOMPARE(scripted, described);
        QVERIFY(ecus.value(ecu).toObject().contains("default"));
    }
}

void TestDemoFiles::ediabasAnswersDescribedResults()
{
    // Run through the stand-in in a copy of the demo, each job a description
    // file names answers the results it describes and no others: no value
    // under a name the ECU does not have, and every dial has its value.
    WorkDir wd;
    QVERIFY(wd.copyTree(demo));
    EdiabasStandIn::reset();
    JobListFileReader reader;
    reader.prgReader().setEcuDirectory("./ecu");
    CRunner runner;
    int checked = 0;
    for (const QString ecu : {"MSV70", "D73N57C0", "GS19D"}) {
        QString jobName;
        QMap<QString, QStringList> described;
        // A "JOBNAME:" line starts a new entry, created empty even without results; each "RESULT:"
        // line except JOB_STATUS is added to it. Lines "JOBNAME: X", "RESULT: A", "RESULT:
        // JOB_STATUS", "RESULT: B" give X → {A, B}; mid(8) and mid(7) skip the prefixes' 8 and 7
        // characters.
        for (const QString &line : reader.prgReader().readDescriptionBlock(ecu + ".prg").split('\n')) {
            if (line.startsWith("JOBNAME:"))
                described[jobName = line.mid(8).trimmed()];
            else if (line.startsWith("RESULT:") && line.mid(7).trimmed() != "JOB_STATUS")
                described[jobName] << line.mid(7).trimmed();
        }
        QVERIFY(described.size() >= 3);
        // QMap iterates its keys sorted, so the jobs run in name order, not description order.
        for (auto it = described.constBegin(); it != described.constEnd(); ++it) {
            CJob job(Latin1::toStd(ecu), Latin1::toStd(it.key()));
            // Each run must return 0 before its results are checked.
            QCOMPARE(runner.runJob(job), 0);
            // Besides: the values the demo's custom expressions compute from
            // them, each a number (a formula that failed adds its error).
            QStringList answered;
            for (const CJobResult &r : qAsConst(job.results)) {
                const QString name = Latin1::toQString(r.name);
                if (name == "JOB_STATUS")
                    continue;
                // A result not described is allowed only as a number of format 8 whose name has no
                // ':' and does not end in "_WERT".
                if (it.value().contains(name))
                    answered << name;
                else
                    QVERIFY2(!name.contains(':') && !name.endsWith("_WERT") && r.format == 8,
                             qPrintable(ecu + "." + it.key() + " answers " + name));
            }
            // The described results must all come, in the described order.
            QVERIFY2(answered == it.value(), qPrintable(ecu + "." + it.key() + ": " + answered.join(",")));
            ++checked;
        }
    }
    // At least 14 jobs over the three ECUs, so an empty description block cannot pass unnoticed.
    QVERIFY(checked >= 14);

    // Every dial of the demo's gauge definitions gets a value on its scale
    // from the stand-in too.
    GaugeDefManager manager;
    manager.reload();
    int dials = 0;
    for (const QString &ecu : manager.ecuNames()) {
        for (const GaugeDef &def : manager.gaugeDefs(ecu)) {
            // The DEFAULTS entry is skipped here as in gaugeDefinitionsNameSimulatedResults.
            if (def.name == "DEFAULTS")
                continue;
            CJob job(Latin1::toStd(ecu), Latin1::toStd(def.jobName));
            QCOMPARE(runner.runJob(job), 0);
            bool found = false;
            for (const CJobResult &r : qAsConst(job.results)) {
                if (Latin1::toQString(r.name).toUpper() != def.resultName)
                    continue;
                // The raw value is scaled before the range check: a factor of 0.1 on a value of
                // 2500 gives 250, which must lie within min and max.
                const double v = def.conversionFactor * r.realValue;
                // found is overwritten at each matching result, so the last match decides.
                found = r.format == 8 && v >= def.min && v <= def.max;
            }
            QVERIFY2(found, qPrintable(ecu + "/" + def.name + ": " + def.jobName + " gives no " + def.resultName));
            ++dials;
        }
    }
    QVERIFY(dials >= 16);
    CRunner::endEdiabas();
    EdiabasStandIn::reset();
}

void TestDemoFiles::customJobsResolve()
{
    QDir::setCurrent(demo);
    const JobArgumentRules rules;
    // Each pair is the ECU's measuring job and the table its arguments select from.
    QCOMPARE(rules.findMeasureJob("MSV70"), qMakePair(QString("MW_SELECT_LESEN_NORM"), QString("BETRIEBSWTAB")));
    QCOMPARE(rules.findMeasureJob("D73N57C0"), qMakePair(QString("STATUS_BLOCK_LESEN"), QString("SG_FUNKTIONEN")));

    // SET_1 of MSV70: every selector names a row of the table, and the
    // demo translations know its result.
    const QList<CJob> jobs = CustomJobsEditor().getCustomJobs("MSV70");
    QCOMPARE(jobs.size(), 1);
    const CJob &set = jobs.first();
    QCOMPARE(Latin1::toQString(set.virtualName), QString("SET_1"));
    const QString jobName = Latin1::toQString(set.jobName);
    const QString table = rules.getTableName(jobName);
    PRGFileReader reader;
    // readTable gives an owned table, or null when the file or table is missing.
    std::unique_ptr<PRGTable> read(reader.readTable("MSV70.prg", table));
    QVERIFY(read);
    TranslationMgr translations("en_EN", nullptr);
    // The stored argument is resolved against the table's text; an empty problem means it parsed.
    const CustomJobTables::SelectorRows rows = CustomJobTables::selectorRows(
        read->text, table, "MSV70", jobName, Latin1::toQString(set.arguments), &translations);
    QCOMPARE(rows.problem, QString());
    bool error = false;
    // The argument parses into two selectors, and each must be the id of the row resolved at the
    // same index.
    const QStringList selectors = rules.parseArgument(jobName, Latin1::toQString(set.arguments), &error);
    QCOMPARE(selectors.size(), 2);
    QCOMPARE(rows.rows.size(), selectors.size());
    for (int i = 0; i < selectors.size(); ++i) {
        QCOMPARE(rows.rows.at(i).at(CustomJobTables::IdColumn), selectors.at(i));
        QVERIFY2(!rows.rows.at(i).at(CustomJobTables::TranslationColumn).isEmpty(), qPrintable(selectors.at(i)));
    }
    // Every entry of every demo custom job names a row of its job's table.
    const QList<CJob> all = CustomJobsEditor().getCustomJobs();
    // Without an ECU, every demo custom job: two in all.
    QCOMPARE(all.size(), 2);
    for (const CJob &job : all) {
        const QString ecu = Latin1::toQString(job.ecuName);
        const QString name = Latin1::toQString(job.jobName);
        const QString jobTable = rules.getTableName(name);
        QVERIFY2(!jobTable.isEmpty(), qPrintable(name));
        std::unique_ptr<PRGTable> t(reader.readTable(ecu + ".prg", jobTable));
        QVERIFY2(t, qPrintable(ecu + " " + jobTable));
        const CustomJobTables::SelectorRows resolved = CustomJobTables::selectorRows(
            t->text, jobTable, ecu, name, Latin1::toQString(job.arguments), &translations);
        QCOMPARE(resolved.problem, QString());
        QVERIFY2(!resolved.rows.isEmpty(), qPrintable(Latin1::toQString(job.virtualName)));
        // No selector may be left without a row.
        QCOMPARE(resolved.unresolved, QStringList());
        for (const QStringList &row : resolved.rows)
            QVERIFY2(!row.at(CustomJobTables::TranslationColumn).isEmpty(), qPrintable(row.join('|')));
    }
    // Every row of the browsers' tables has a translated long text.
    for (const auto &ecuTable : {qMakePair(QString("MSV70"), QString("BETRIEBSWTAB")),
                                 qMakePair(QString("D73N57C0"), QString("SG_FUNKTIONEN")),
                                 qMakePair(QString("D73N57C0"), QString("BETRIEBSWTAB"))}) {
        std::unique_ptr<PRGTable> t(reader.readTable(ecuTable.first + ".prg", ecuTable.second));
        QVERIFY(t);
        const CustomJobTables::Grid grid = CustomJobTables::browserGrid(t->text, ecuTable.second, &translations);
        QCOMPARE(grid.skippedLines, 0);
        // Row 0 is not checked; every later row needs a long text in the grid's long column.
        for (int r = 1; r < grid.rows.size(); ++r)
            QVERIFY2(!grid.rows.at(r).at(grid.longColumn).isEmpty(), qPrintable(grid.rows.at(r).join(' ')));
    }
}

void TestDemoFiles::dieselJobCarriesEveryDashboardResult()
{
    // In a copy, as scripts/demo.sh runs it: the runner reads the custom
    // expressions from its working directory.
    WorkDir wd;
    QVERIFY(wd.copyTree(demo));
    CRunner runner;
    runner.setSimulation(true);
    // No pause between simulated runs, so three runs take no waiting.
    runner.setMinSimulationPause(0);
    CJob job("D73N57C0", "MW_SELECT_LESEN_NORM");
    for (int run = 0; run < 3; ++run) {
        // Results are cleared so each run is checked on its own results.
        job.clearResults();
        QCOMPARE(runner.runJob(job), 0);
        for (const char *name : {"STAT_Eng_nAvrg_WERT", "STAT_CTSCD_tClnt_WERT", "STAT_AFSCD_mAirPerCyl_WERT",
                                 "STAT_BPACD_rOut_WERT", "STAT_BPSCD_pOutVal_WERT", "STAT_IATSCD_tAirCats_WERT",
                                 "STAT_LSU_rLmbd[0]_WERT", "STAT_RailCD_pPeak_WERT", "STAT_InjCrv_qMI1Des_WERT",
                                 "STAT_InjCrv_tiMI1ET_WERT", "STAT_InjCrv_phiMI1Des_WERT", "AFSCD_Afr",
                                 "CoEng_Torque", "CoEng_Power", "InjCrv_eoiMI1"}) {
            // NAN as the start value, so a lookup that sets nothing fails the isfinite check.
            double value = NAN;
            QVERIFY2(DDECustomView::findValue(job, name, &value), name);
            QVERIFY2(std::isfinite(value), name);
        }
        // No formula failed: a failure would add an error result.
        for (const CJobResult &r : job.results)
            QVERIFY2(r.name.find(':') == std::string::npos, r.name.c_str());
    }

    // The 2-D chart's stored keys are the keys of results of that job of
    // that ECU, letter case and all: engine speed over coolant temperature,
    // boost in the cells.
    QSettings ini("kelvo.ini", QSettings::IniFormat);
    QStringList results;
    for (const char *key : {"chart2D/lastXresult", "chart2D/lastYresult", "chart2D/lastZresult"}) {
        const QString stored = ini.value(key).toString();
        QString found;
        // A stored key must equal the key of a result of the last run; the last matching result's
        // name is taken.
        for (const CJobResult &r : job.results)
            if (Basic2DChartUtils::resultKey(job, r) == stored)
                found = Latin1::toQString(r.name);
        QVERIFY2(!found.isEmpty(), qPrintable(stored));
        results << found;
    }
    // X, Y and Z in that order: engine speed, coolant temperature, boost pressure.
    QCOMPARE(results, (QStringList{"STAT_ENG_NAVRG_WERT", "STAT_CTSCD_TCLNT_WERT", "STAT_BPSCD_pOutVal_WERT"}));
}

void TestDemoFiles::gaugeDefinitionsNameSimulatedResults()
{
    QDir::setCurrent(demo);
    GaugeDefManager manager;
    manager.reload();
    // The simulation fills a job's results directly, without a runner.
    EdiabasJobSimulation simulation;
    int checked = 0;
    for (const QString &ecu : manager.ecuNames()) {
        for (const GaugeDef &def : manager.gaugeDefs(ecu)) {
            if (def.name == "DEFAULTS")
                continue; // the file's defaults, shown by no screen
            CJob job(Latin1::toStd(ecu), Latin1::toStd(def.jobName));
            simulation.getJob(job);
            bool found = false;
            for (const CJobResult &r : qAsConst(job.results))
                found = found || (Latin1::toQString(r.name).toUpper() == def.resultName && r.format != 6 && r.format != 7);
            QVERIFY2(found, qPrintable(ecu + "/" + def.name + ": " + def.jobName + " gives no " + def.resultName));
            ++checked;
        }
    }
    // At least 15 dials checked, so an empty definitions file cannot pass.
    QVERIFY(checked >= 15);

    // The screen of everything the petrol ECU's measurement job gives.
    GaugeScreenConf all;
    QVERIFY(manager.getSingleScreen("MSV70", "all", &all));
    QCOMPARE(all.columns, 4);
    QCOMPARE(all.elements.size(), 13);
    CJob job("MSV70", "MW_SELECT_LESEN_NORM");
    simulation.getJob(job);
    QStringList numeric;
    for (const CJobResult &r : qAsConst(job.results))
        if (r.format != 6 && r.format != 7)
            numeric << Latin1::toQString(r.name).toUpper();
    QStringList shown;
    for (const GaugeScreenElement &e : all.elements) {
        GaugeDef def;
        QVERIFY(manager.getSingleDef("MSV70", e.name, &def));
        shown << def.resultName;
    }
    // Both lists are sorted, so only the names count, not their order: the "all" screen shows
    // every result of a format other than 6 or 7, once.
    numeric.sort();
    shown.sort();
    QCOMPARE(shown, numeric);

    // Every simulated value lands on its dial's scale.
    for (int run = 0; run < 300; ++run) {
        CJob next("MSV70", "MW_SELECT_LESEN_NORM");
        simulation.getJob(next);
        for (const GaugeScreenElement &e : all.elements) {
            GaugeDef def;
            // The definition is looked up again for each element and run; its result is searched
            // among that run's results.
            manager.getSingleDef("MSV70", e.name, &def);
            for (const CJobResult &r : qAsConst(next.results)) {
                if (Latin1::toQString(r.name).toUpper() != def.resultName)
                    continue;
                const double v = def.conversionFactor * r.realValue;
                QVERIFY2(v >= def.min && v <= def.max, qPrintable(def.name + ": " + QString::number(v)));
            }
        }
    }
}

void TestDemoFiles::speedGaugeReadsVehicleSpeed()
{
    // The petrol ECU's speed dial shows the result its ECU reports as the
    // vehicle speed, by the demo's own words for it: its translation and
    // the long text of the description file's table.
    QDir::setCurrent(demo);
    GaugeDefManager manager;
    manager.reload();
    GaugeDef speed;
    QVERIFY(manager.getSingleDef("MSV70", "SPEED", &speed));
    QCOMPARE(speed.title, QString("Vehicle speed signal"));
    TranslationMgr translations("en_EN", nullptr);
    QCOMPARE(translations.lookup(RES_L, Latin1::toStd(speed.resultName)), QString("Vehicle speed"));
    PRGFileReader reader;
    std::unique_ptr<PRGTable> table(reader.readTable("MSV70.prg", "BETRIEBSWTAB"));
    QVERIFY(table);
    bool described = false;
    // Column 1 of each tab-separated line is turned into a result key and compared upper-cased;
    // the last matching line decides.
    for (const QString &line : table->text.split('\n')) {
        const QStringList cells = line.split('\t');
        if (cells.size() > 1 && CustomJobTables::resultKey(cells.at(1)).toUpper() == speed.resultName)
            described = line.endsWith("Fahrzeuggeschwindigkeit");
    }
    QVERIFY2(described, qPrintable(speed.resultName));

    // The job the dial follows reports that result, a number, on every run.
    EdiabasJobSimulation simulation;
    for (int run = 0; run < 20; ++run) {
        CJob job("MSV70", Latin1::toStd(speed.jobName));
        simulation.getJob(job);
        int found = 0;
        for (const CJobResult &r : qAsConst(job.results)) {
            if (Latin1::toQString(r.name).toUpper() == speed.resultName) {
                ++found;
                QCOMPARE(r.format, 8);
                // The raw value, without the conversion factor, must lie within the dial's range.
                QVERIFY(r.realValue >= speed.min && r.realValue <= speed.max);
            }
        }
        // Exactly one result of that name on each run, no duplicates.
        QCOMPARE(found, 1);
    }
}

void TestDemoFiles::loggerPresetNamesSimulatedResults()
{
    QDir::setCurrent(demo);
    QSettings ini("kelvo.ini", QSettings::IniFormat);
    // Logs of the demo are named with the "demo_" prefix and have no path of their own set.
    QCOMPARE(ini.value("logging/logfileprefix").toString(), QString("demo_"));
    QCOMPARE(ini.value("logging/logfilepath").toString(), QString());
    const QString preset = ini.value("logging/preset").toString();
    DataLoggerSet set;
    QCOMPARE(set.readFile(), DataLoggerSet::Loaded);
    // The only preset in the logger file is the one kelvo.ini names.
    QCOMPARE(set.presetNames(), QStringList{preset});
    EdiabasJobSimulation simulation;
    for (const QVariant &v : set.presetEntries(preset)) {
        const QVariantMap entry = v.toMap();
        CJob job(Latin1::toStd(entry.value("ecu").toString()), Latin1::toStd(entry.value("job").toString()));
        simulation.getJob(job);
        bool found = false;
        for (const CJobResult &r : qAsConst(job.results))
            found = found || Latin1::toQString(r.name) == entry.value("result").toString();
        QVERIFY2(found, qPrintable(entry.value("result").toString()));
    }
    // A preset with no entries would pass the loop above without checking anything.
    QVERIFY(!set.presetEntries(preset).isEmpty());
}


// demo/demo-drive.csv, written by DataLogger through tests/logging's
// demo_drive_tool: two minutes at 20 lines a second, every result of the
// petrol ECU's gauge definitions on its scale, read back as playback and
// the log viewer read it.
void TestDemoFiles::demoDriveLogReadsBack()
{
    QDir::setCurrent(demo);
    CSVReader reader;
    QVERIFY(reader.load("demo-drive.csv"));
    // The file must load without warnings, and its header must map to columns without warnings
    // too.
    QVERIFY(reader.warnings().isEmpty());
    CSVJobParser parser;
    QVERIFY(parser.loadColumns("demo-drive.csv", reader.readHeader()));
    QVERIFY(parser.warnings().isEmpty());
    // Times are indexed from the parser's columns before the row count and start time are read.
    reader.indexTimes(parser);
    // Two minutes at 20 lines a second is 120 × 20 = 2400 lines; rowCount counts one row more than
    // those.
    QCOMPARE(reader.rowCount() - 1, 2400);
    QCOMPARE(reader.startTime(), qint64(0));

    GaugeDefManager manager;
    manager.reload();
    const QList<GaugeDef> defs = manager.gaugeDefs("MSV70");
    QVERIFY(defs.size() >= 13);
    // Every definition finds its column (by the side file's name, ignoring case).
    QHash<QString, GaugeDef> byResult;
    for (const GaugeDef &def : defs) {
        bool found = false;
        for (const JobInfo &info : parser.columns()) {
            // A definition finds its column by the upper-cased side file name and job name, on the
            // MSV70 columns only.
            if (info.job.ecuName == "MSV70" && info.sideFileName.toUpper() == def.resultName
                && Latin1::toQString(info.job.jobName).toUpper() == def.jobName)
                found = true;
        }
        QVERIFY2(found, qPrintable(def.name));
    }
    // Results carry the translated names: back to the logged ones.
    for (const JobInfo &info : parser.columns()) {
        for (const GaugeDef &def : defs) {
            if (info.job.ecuName == "MSV70" && info.sideFileName.toUpper() == def.resultName)
                byResult.insert(info.resultName, def);
        }
    }

    int markers = 0;
    QString lastMarker;
    for (int row = 0; row < 2400; ++row) {
        const QList<CJob> jobs = parser.parse(reader.getRow(row), reader.dayOffset(row));
        QVERIFY(!jobs.isEmpty());
        // 20 lines a second puts rows 50 ms apart, the first at 50: row 0 → 50, row 2399 → 120000.
        QCOMPARE(jobs.first().timeStamp, qint64(50 * (row + 1)));
        for (const CJob &job : jobs) {
            if (job.ecuName != "MSV70")
                continue;
            // Every MSV70 job of a row carries the 13 results, each with a known definition and on
            // its dial's scale.
            QCOMPARE(job.getResultCount(), 13);
            for (const CJobResult &r : job.results) {
                QVERIFY(byResult.contains(Latin1::toQString(r.name)));
                const GaugeDef def = byResult.value(Latin1::toQString(r.name));
                const double v = r.realValue * def.conversionFactor;
                QVERIFY2(v >= def.min && v <= def.max, qPrintable(def.name + ": " + QString::number(v)));
            }
        }
        // The marker is the row's last ';'-separated field.
        const QString marker = reader.getRow(row).section(';', -1);
        // The first row always counts, since lastMarker starts empty; each later change of marker
        // adds one.
        if (marker != lastMarker) {
            ++markers;
            lastMarker = marker;
        }
    }
    QCOMPARE(markers, 3); // Marker.0, then two presses
    // The log ends on the second press's marker.
    QCOMPARE(lastMarker, QString("Marker.2"));
}

QTEST_GUILESS_MAIN(TestDemoFiles)
#include "tst_demofiles.moc"
