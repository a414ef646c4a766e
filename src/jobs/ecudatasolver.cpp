/*
 * Turns serial replies into job results through per-ECU data tables. loadTables fills a hash from
 * table key to an owned EcuDataTable, one for each "*_DATATABLE" entry of "ecudata".
 * fillJobResults finds the job's table through tableKey and copies the rows of the job's telegram
 * into scratchRows. solveResults then makes one result per row with getSingleResult, counting in
 * lacking each row whose bytes lie outside the reply's data. Digital status jobs of BMSS501_SERIAL
 * first get six ignition-bit results taken from one status byte.
 */
#include "ecudatasolver.h"

#include "cjob.h"
#include "cjobresult.h"
#include "decimalarithmetic.h"
#include "ecudataresponse.h"
#include "exactnumber.h"
#include "kelvolog.h"
#include "latin1.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString digitalEcu = QStringLiteral("BMSS501_SERIAL");
const char *const digitalJobPrefix = "STATUS_DIGITAL";
// Counted from the reply's first byte, as the tables count; its bits 0 to 5 give ZUENDUNG0_AKTIV
// to ZUENDUNG5_AKTIV.
const int digitalStatusByte = 7;

// Types 4, 5 and 7 read two bytes; every other code, unknown ones included, reads one byte, as
// getSingleResult decodes them.
int bytesRead(const QString &dataType)
{
    return (dataType == QLatin1String("4") || dataType == QLatin1String("5") || dataType == QLatin1String("7")) ? 2 : 1;
}

// For example, 13.0224 gives "1.302240E+01".
QString percentE(double v)
{
    // Qt's own formatting: the C library's would follow LC_NUMERIC.
    return QString::asprintf("%E", v);
}

} // namespace

EcuDataSolver::EcuDataSolver(QObject *parent)
    : QObject(parent), logger(KelvoLog::get("datatable"))
{
}

EcuDataSolver::~EcuDataSolver()
{
    // The hash holds raw pointers that this object owns, so they are deleted here.
    clearTables();
}

bool EcuDataSolver::loadTables()
{
    const QDir dir(QStringLiteral("ecudata"));
    // A missing directory only means no table is switched on; loadTables returns true on every
    // path.
    if (!dir.exists())
        return true;
    // Name order, ignoring case, decides which entry wins when two give the same key. Any kind of
    // entry matches, because loadTable takes the table text from the registry by name and never
    // reads the entry itself.
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*_DATATABLE")},
                                                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                    QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        const QString path = dir.absolutePath() + QLatin1Char('/') + entry.fileName();
        LOG4CPLUS_DEBUG_FMT(logger, "read datafile:%s", KELVO_QS(path));
        // "MRMA24_DATATABLE.txt" gives the key "MRMA24". "A.B_DATATABLE" cuts to "A", which has no
        // "_DATATABLE", so it is skipped, as is a bare "_DATATABLE" with its empty key.
        const QString baseName = entry.fileName().section(QLatin1Char('.'), 0, 0);
        const int at = baseName.indexOf(QLatin1String("_DATATABLE"));
        if (at <= 0)
            continue;
        const QString key = baseName.left(at);
        auto *table = new EcuDataTable(key);
        table->loadTable(path);
        LOG4CPLUS_DEBUG_FMT(logger, "insert datatable: %s", KELVO_QS(key));
        // A later entry with the same key replaces the earlier table; deleting the old one first
        // keeps it from leaking (deleting null does nothing).
        delete tables.value(key, nullptr);
        tables.insert(key, table);
    }
    return true;
}

void EcuDataSolver::clearTables()
{
    qDeleteAll(tables);
    tables.clear();
    scratchRows.clear();
}

QStringList EcuDataSolver::tableNames() const
{
    // QHash keys come in no set order, so they are sorted for a stable listing.
    QStringList names = tables.keys();
    std::sort(names.begin(), names.end());
    return names;
}

EcuDataTable *EcuDataSolver::getEcuDataTable(const CJob &job) const
{
    LOG4CPLUS_DEBUG_FMT(logger, "getEcuDataTable for job: %s", job.ecuName.c_str());
    const QString key = tableKey(job);
    LOG4CPLUS_DEBUG_FMT(logger, "key: %s", KELVO_QS(key));
    EcuDataTable *table = tables.value(key, nullptr);
    if (!table) {
        LOG4CPLUS_DEBUG_FMT(logger, "no EcuDataTable found for key: %s", KELVO_QS(key));
        return nullptr;
    }
    LOG4CPLUS_DEBUG_FMT(logger, "return EcuDataTable: %s", KELVO_QS(key));
    return table;
}

QString EcuDataSolver::tableKey(const CJob &job)
{
    // remove drops every case-sensitive "_SERIAL", not only a trailing one: "MRMA24_SERIAL" gives
    // "MRMA24".
    return Latin1::toQString(job.ecuName).remove(QStringLiteral("_SERIAL"));
}

bool EcuDataSolver::fillJobResults(CJob &job, EcuDataResponse &response)
{
    LOG4CPLUS_DEBUG_FMT(logger, "fillJobResults: %s", job.jobName.c_str());
    const QByteArray &reply = response.data();
    // Reset on each fill, so lackingResults reports only this job.
    lacking = 0;

    // rfind at 0 tests whether the job name starts with the prefix. These results are added before
    // the table lookup, so they stay even when the method then returns false.
    if (Latin1::toQString(job.ecuName) == digitalEcu && job.jobName.rfind(digitalJobPrefix, 0) == 0) {
        const bool held = response.holds(digitalStatusByte, 1);
        const unsigned char status = held ? static_cast<unsigned char>(reply.at(digitalStatusByte)) : 0;
        if (held) {
            QDebug zlist = qDebug();
            zlist << "zlist=";
            for (int j = 0; j < 6; ++j)
                zlist << (status & (1 << j));
        } else {
            // The whole group of six counts as lacking at once.
            lacking += 6;
            LOG4CPLUS_DEBUG_FMT(logger, "digital status: data [%d, %d) do not hold the status byte [%d]",
                                response.dataBegin(), response.dataEnd(), digitalStatusByte);
        }
        for (int j = 0; j < 6; ++j) {
            CJobResult r;
            r.name = "ZUENDUNG" + std::to_string(j) + "_AKTIV";
            r.displayName = r.name;
            if (held) {
                // A status of 0x05 gives 1 for bits 0 and 2 and 0 for the rest.
                const int z = (status & (1 << j)) ? 1 : 0;
                qDebug() << "z=" << z;
                r.typeName = "int";
                r.format = 2;
                r.intValue = qint16(z);
                r.realValue = z;
                r.setTextValue(Latin1::toStd(percentE(z)));
            } else {
                // Its bits would be read from what is no status byte.
                ExactNumber::setNoNumber(r);
            }
            job.addResult(r);
        }
    }

    EcuDataTable *table = getEcuDataTable(job);
    if (!table)
        return false;
    // getResultsByTelegram appends, so the reused list is emptied before the call and again
    // afterwards.
    scratchRows.clear();
    // An unknown telegram adds no table results and returns false.
    if (!table->getResultsByTelegram(job, scratchRows))
        return false;
    job.results.reserve(job.results.size() + scratchRows.size());
    for (const ResultInfoRow &row : qAsConst(scratchRows))
        solveResults(job, row, response);
    scratchRows.clear();
    return true;
}

void EcuDataSolver::solveResults(CJob &job, const ResultInfoRow &row, const EcuDataResponse &response)
{
    LOG4CPLUS_DEBUG_FMT(logger, "solveresult: %s", KELVO_QS(row.NAME));
    CJobResult r;
    // The display name falls back to JOBNAME when LNAME is empty; the comment keeps LNAME even
    // when it is empty.
    r.name = Latin1::toStd(row.JOBNAME);
    r.displayName = Latin1::toStd(row.LNAME.isEmpty() ? row.JOBNAME : row.LNAME);
    r.comment = Latin1::toStd(row.LNAME);
    // No number where the reply is too short for the row (a refusal, a
    // cut reply): what lies there is a check byte, a header or nothing at
    // all. The runner reports the short reply, once and not row by row.
    const double value = getSingleResult(row, response);
    if (std::isnan(value)) {
        ++lacking;
        ExactNumber::setNoNumber(r);
    } else {
        r.typeName = "real";
        r.format = 8;
        r.realValue = value;
        r.setTextValue(Latin1::toStd(percentE(value)));
    }
    // Unit and number format are set with or without a number.
    r.unit = Latin1::toStd(row.MEAS);
    r.numberFormat = Latin1::toStd(row.ANZ);
    LOG4CPLUS_DEBUG_FMT(logger, "addResult: %s,%s", r.name.c_str(), r.displayName.c_str());
    job.addResult(r);
}

double EcuDataSolver::getSingleResult(const ResultInfoRow &row, const EcuDataResponse &response) const
{
    const QByteArray &d = response.data();
    // An unreadable BYTE reads as position 0, so such a row decodes the reply's first byte if the
    // data hold it.
    const int b = bytePosition(row);
    if (!replyHoldsRow(row, response)) {
        LOG4CPLUS_DEBUG_FMT(logger, "getSingleResult: data [%d, %d) do not hold row byte [%d]",
                            response.dataBegin(), response.dataEnd(), b);
        return std::numeric_limits<double>::quiet_NaN();
    }
    auto u8 = [&d](int i) { return int(static_cast<unsigned char>(d.at(i))); };
    const double factA = readNumber(row.FACT_A);
    const double factB = readNumber(row.FACT_B);
    LOG4CPLUS_DEBUG_FMT(logger, "fact_a=%f,fact_b=%f", factA, factB);

    double raw = 0.0;
    const QString &type = row.DATA_TYPE;
    // Two-byte examples: type 4 (low byte first, signed high byte) on 10 FF gives 16 + 256 x -1 =
    // -240; type 5 (high byte first, unsigned) on 01 02 gives 258; type 7 on FF FE gives 65534,
    // which is -2 as a signed 16-bit number.
    if (type == QLatin1String("2")) {
        raw = u8(b);
        LOG4CPLUS_DEBUG_FMT(logger, "c=%d,signed_c=%d", u8(b), int(static_cast<signed char>(u8(b))));
    } else if (type == QLatin1String("3")) {
        raw = int(static_cast<signed char>(u8(b)));
        LOG4CPLUS_DEBUG_FMT(logger, "type=3: c=%d", int(raw));
    } else if (type == QLatin1String("4")) {
        const int lo = u8(b);
        const int hi = int(static_cast<signed char>(u8(b + 1)));
        raw = lo + 256 * hi;
        LOG4CPLUS_DEBUG_FMT(logger, "type=4: val2= %f, val1=%f", double(hi), double(lo));
    } else if (type == QLatin1String("5")) {
        raw = 256 * u8(b) + u8(b + 1);
        LOG4CPLUS_DEBUG_FMT(logger, "c1=%d,c2=%d,c3=%d", u8(b), u8(b + 1), int(raw));
    } else if (type == QLatin1String("7")) {
        raw = static_cast<qint16>(quint16(256 * u8(b) + u8(b + 1)));
        LOG4CPLUS_DEBUG_FMT(logger, "%s,c1=%d,c2=%d,c3=%f", KELVO_QS(row.NAME), u8(b), u8(b + 1), raw);
    } else {
        // Codes the decoder does not know (bit flags, addresses): the plain
        // byte at the row's position, so the user still sees what came.
        LOG4CPLUS_WARN_FMT(logger, "unknown type: %d", type.toInt());
        // bytesRead counts one byte for these codes, so the hold check above covers this read.
        raw = u8(b);
    }
    // The factors are decimals in the table: the value keeps the digits
    // their decimal product has (160 x 0,08139 V is 13.0224 V).
    return DecimalArithmetic::linear(raw, factA, factB);
}

QString EcuDataSolver::formatResultLine(const ResultInfoRow &row, const EcuDataResponse &response) const
{
    // The name is padded to 40 columns and the unit to 10, without cutting longer texts; the value
    // has at most six significant digits, right-aligned in 15 columns.
    const double value = getSingleResult(row, response);
    return QStringLiteral("%1 --------------------- %2   %3")
        .arg(row.LNAME.leftJustified(40, QLatin1Char(' ')),
             QString::number(value, 'g', 6).rightJustified(15, QLatin1Char(' ')),
             row.MEAS.leftJustified(10, QLatin1Char(' ')));
}

bool EcuDataSolver::replyHoldsRow(const ResultInfoRow &row, const QByteArray &reply)
{
    const qint64 b = bytePosition(row);
    // The sum is taken in qint64, so a BYTE near the int limit cannot overflow into a false yes;
    // this check looks at the whole reply, not its data span.
    return b >= 0 && b + bytesRead(row.DATA_TYPE) <= qint64(reply.size());
}

bool EcuDataSolver::replyHoldsRow(const ResultInfoRow &row, const EcuDataResponse &response)
{
    // Also rejects positions before the data, such as a header byte.
    return response.holds(bytePosition(row), bytesRead(row.DATA_TYPE));
}

int EcuDataSolver::bytePosition(const ResultInfoRow &row)
{
    bool ok = false;
    // Base 10 only: "07" gives 7, while "0x07" is not a number and gives 0.
    const int b = row.BYTE.toInt(&ok, 10);
    return ok ? b : 0;
}

double EcuDataSolver::readNumber(const QString &text)
{
    // Each thread builds its own locales once, so runner threads share none and the default locale
    // stays untouched.
    thread_local const QLocale german = [] {
        QLocale l(QLocale::German);
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    thread_local const QLocale neutral = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    // "0,08139" reads as 0.08139 under the German rules. "0.5" is rejected there, since the dot is
    // the German group separator, and the neutral rules read it as 0.5; "1.000" likewise reads as
    // 1, not 1000.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    double v = german.toDouble(t, &ok);
    if (ok)
        return v;
    v = neutral.toDouble(t, &ok);
    // Text neither set of rules reads, such as "abc", gives 0.
    return ok ? v : 0.0;
}
