/*
 * Simulates job answers. getJob stamps the job and appends fixed and random results, first by its
 * ECU name and then by its job name. Where a SelectedResults is set, it narrows them to what that
 * selection picks, then counts the call and passes the job to the translator. Random values come
 * from a minstd_rand reduced to 0..32767, seeded from the clock or by seed() for a repeatable run.
 * The helpers in the unnamed namespace build reals (format 8), strings (format 6) and hexadecimal
 * byte data (format 7).
 */
#include "ediabasjobsimulation.h"

#include "cjob.h"
#include "exponenttext.h"
#include "latin1.h"
#include "selectedresults.h"
#include "translationmgr.h"

#include <QDateTime>
#include <cstring>

EdiabasJobSimulation::EdiabasJobSimulation(QObject *parent)
    : QObject(parent), translator(TranslationMgr::instance())
{
    // Seconds only: two simulations made within one second draw the same sequence.
    seed(quint32(QDateTime::currentSecsSinceEpoch()));
}

void EdiabasJobSimulation::seed(quint32 value)
{
    generator.seed(value);
}

// minstd_rand yields 1 to 2147483646; the remainder by 32768 maps a draw of 32768 to 0 and 32769
// to 1.
int EdiabasJobSimulation::rand()
{
    // The same range on every platform, whatever the C library's RAND_MAX.
    return int(generator() % (RandMax + 1u));
}

namespace {
CJobResult real(const std::string &name, double v)
{
    CJobResult r;
    r.name = name;
    r.typeName = "real";
    r.format = 8;
    r.realValue = v;
    r.setTextValue(ExponentText::of(v).constData());
    return r;
}

// (rand % n) * k held in a 32-bit float: the real value and its text both
// carry the float's rounding, so the two agree to the last printed digit.
CJobResult scaled(const std::string &name, int draw, double factor)
{
    // Rounded to float before widening: draw 7 with factor 99.48274 is 696.37918 before that
    // rounding, and the double then holds the float's nearest value.
    const float v = float(draw * factor);
    return real(name, double(v));
}

CJobResult text(const std::string &name, const char *value)
{
    CJobResult r;
    r.name = name;
    r.typeName = "string";
    r.format = 6;
    r.setTextValue(value);
    return r;
}

CJobResult binary(const std::string &name, const char *type, const std::string &hex)
{
    CJobResult r;
    r.name = name;
    r.typeName = type;
    r.format = 7;
    r.setTextValue(hex);
    return r;
}

// Two upper-case digits per byte, high half first: the byte '1' (0x31) gives "31", so 64 bytes
// give 128 characters.
std::string toHex(const char *bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        // Through unsigned char, so a byte above 0x7F is not negative before the shift and indexes
        // within the 16 digits.
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        hex += digits[b >> 4];
        hex += digits[b & 0x0f];
    }
    return hex;
}
}

CJobResult EdiabasJobSimulation::randomResult(std::string name, double, double high)
{
    // Draw 32767 gives exactly high; draw 16384 with high 100 gives about 50.0015.
    return real(name, double(rand()) * high / double(RandMax));
}

bool EdiabasJobSimulation::getJob(CJob &job)
{
    job.timeStamp = QDateTime::currentMSecsSinceEpoch();
    const std::string &ecu = job.ecuName;
    const std::string &name = job.jobName;

    // The ECU rows are separate ifs run before the job-name chain, so a job gets its ECU's results
    // first and its job row's after them.
    if (ecu == "MSV70") {
        const CJobResult speed = scaled("STAT_MoFVSS_a_WERT", rand() % 20, 99.48274);
        job.addResult(speed);
        // 64 bytes: the previous value's "%E" text with its terminating zero,
        // then zero bytes.
        char bytes[64];
        // Zeroed first: strnlen stops at 63, so the last byte stays zero and the text is
        // terminated within the 64.
        std::memset(bytes, 0, sizeof bytes);
        std::memcpy(bytes, speed.textValue, strnlen(speed.textValue, sizeof bytes - 1));
        job.addResult(binary("DATEN", "binary", toHex(bytes, int(sizeof bytes))));
        // The filtered acceleration above is no speed: the petrol ECU
        // reports its vehicle speed under the name the other ECUs use.
        job.addResult(scaled("STAT_GESCHWINDIGKEIT_WERT", rand() % 20, 12.68274));
    }
    if (ecu == "D73N57C0") {
        job.addResult(scaled("STAT_MoFVSS_a_WERT", rand() % 20, 99.48274));
        job.addResult(scaled("STAT_FAHRZEUGBESCHLEUNIGUNG_WERT", rand() % 20, 0.98274));
        job.addResult(scaled("STAT_GESCHWINDIGKEIT_WERT", rand() % 20, 0.68274));
        job.addResult(scaled("STAT_MoFVSS_vAccMon_WERT", rand() % 20, 0.38274));
    }
    if (ecu == "GS19D") {
        job.addResult(binary("DATEN", "data", "00102233ABCD"));
        CJobResult count;
        count.name = "ANZAHL";
        count.typeName = "int";
        count.format = 2;
        count.intValue = 3;
        count.realValue = 3;
        count.setTextValue(ExponentText::of(3).constData());
        job.addResult(count);
        job.addResult(scaled("STAT_GESCHWINDIGKEIT_WERT", rand() % 20, 0.68274));
        job.addResult(scaled("STAT_MoFVSS_vAccMon_WERT", rand() % 20, 0.38274));
    }

    if (name == "STATUS_INT") {
        // Draws -10 to 9, so the value may be negative: a draw of -10 gives -4.8274 before the
        // float rounding.
        job.addResult(scaled("STATUS_INT_WERT", rand() % 20 - 10, 0.48274));
        job.addResult(text("STATUS_INT_EINH", "[1]"));
        job.addResult(text("JOB_STATUS", "OKAY"));
    } else if (name == "STATUS_LMM") {
        job.addResult(scaled("STATUS_LMM_WERT", rand() % 50, 3.1415963456));
        job.addResult(text("STATUS_LMM_EINH", "[kg/h]"));
        job.addResult(text("JOB_STATUS", "OKAY"));
    } else if (name == "MW_SELECT_LESEN_NORM") {
        job.addResult(binary("BINARY_DATA", "binary", "0011223344556677889900"));
        static const struct {
            const char *name;
            double high;
        } values[] = {
            {"STAT_ENG_NAVRG_WERT", 5000},       {"STAT_CTSCD_TCLNT_WERT", 100},
            {"STAT_AFSCD_MAIRPERCYL_WERT", 1200}, {"STAT_BPACD_ROUT_WERT", 100},
            {"STAT_BPSCD_pOutVal_WERT", 3000},    {"STAT_IATSCD_TAIRCATS_WERT", 1000},
            {"STAT_LSU_RLMBD[0]_WERT", 32},       {"STAT_RAILCD_PPEAK_WERT", 1300},
            {"STAT_INJCRV_QMI1DES_WERT", 1000},   {"STAT_INJCRV_TIMI1ET_WERT", 1000},
            {"STAT_INJCRV_PHIMI1DES_WERT", 20},
        };
        for (const auto &v : values)
            job.addResult(randomResult(v.name, 0, v.high));
    } else if (name == "TEST_TWO_INTEGER") {
        // Built as reals and only renamed "integer": format stays 8, and INT2 holds a fraction
        // from 0 to 1.
        CJobResult first = real("INT1", double(rand() % 90));
        first.typeName = "integer";
        job.addResult(first);
        CJobResult second = real("INT2", double(rand()) / RandMax);
        second.typeName = "integer";
        job.addResult(second);
        job.addResult(text("JOB_STATUS", "OKAY"));
    } else if (name == "TEST_MW_SELECT_CHANGING_RESULTS") {
        // callCount counts every getJob of this simulation, whatever the job, and rises after the
        // results are made: the first call overall and each whose count is a multiple of 10 answer
        // ERROR_ARGUMENT.
        if (callCount % 10 == 0) {
            job.addResult(text("JOB_STATUS", "ERROR_ARGUMENT"));
        } else {
            job.addResult(text("STAT_InjCtl_qSetUnBal_EINH", "mg/hub"));
            job.addResult(real("STAT_InjCtl_qSetUnBal_WERT", double(rand()) / RandMax));
            job.addResult(text("JOB_STATUS", "OKAY"));
        }
    } else if (name == "TEST_MANY_RESULTS") {
        // Three results per pass, 600 in all after the ECU row's.
        for (int i = 0; i < 200; ++i) {
            const std::string n = std::to_string(i);
            job.addResult(text("STAT_InjCtl_qSetUnBal_EINH_" + n, "mg/hub"));
            CJobResult v = real("STAT_InjCtl_qSetUnBal_WERT_" + n, double(rand()) / RandMax);
            v.comment = "qsetunlab_comment";
            job.addResult(v);
            job.addResult(text("JOB_STATUS", "OKAY"));
        }
    } else if (name == "MW_SELECT_LESEN") {
        if (!job.virtualName.empty()) {
            job.addResult(text("STAT_InjCtl_qSetUnBal_EINH", "mg/hub"));
            job.addResult(real("STAT_BPSCD_POUTVAL_WERT", double(rand())));
            job.addResult(real("STAT_INJCTL_QSETUNBAL_WERT", double(rand()) / RandMax));
            job.addResult(real("STAT_INJVLV_QFBCCYL[5]_WERT", double(rand()) / RandMax));
            job.addResult(text("JOB_STATUS", "OKAY"));
        }
    } else {
        CJobResult unknown;
        unknown.name = "STATUS_UNKNOWN_WERT";
        unknown.typeName = "real";
        unknown.format = 2;
        // Format 2, an integer of 0 to 19, given the same value as real and as text.
        unknown.intValue = qint16(rand() % 20);
        // realValue as well, so that plots and gauges show the value too.
        unknown.realValue = unknown.intValue;
        unknown.setTextValue(ExponentText::of(unknown.intValue).constData());
        job.addResult(unknown);
        job.jobTitle = "Unknown";
        job.addResult(text("JOB_STATUS", "OKAY"));
        job.addResult(text("STATUS_UNKNOWN_EINH", "kg/h"));
    }

    QStringList picked;
    QString problem;
    bool answered = true;
    // Without a selection, or where select() returns false, every result of the rows stays.
    if (selectedResults && selectedResults->select(job, picked, problem)) {
        // Narrowed even when a problem is reported, so the job carries the picked results as well
        // as the error text.
        keepPicked(job, picked);
        if (!problem.isEmpty()) {
            // What the job picks is not known: it measured nothing.
            job.errorText = Latin1::toStd(problem);
            answered = false;
        }
    }

    // Counted whether or not the job was answered.
    ++callCount;
    translator->translate(job);
    return answered;
}

void EdiabasJobSimulation::setSelectedResults(std::shared_ptr<const SelectedResults> selection)
{
    selectedResults = std::move(selection);
}

void EdiabasJobSimulation::keepPicked(CJob &job, const QStringList &names)
{
    // An ECU names its results in capitals where its description may not
    // (BPSCD_pOutVal): a name is the same whatever its letter case.
    QVector<CJobResult> kept;
    kept.reserve(names.size());
    // The picked order decides the result order; a name picked twice appears twice, and results no
    // name picks, JOB_STATUS included, are dropped.
    for (const QString &name : names) {
        bool found = false;
        // The first match wins where the rows give one name more than once.
        for (const CJobResult &r : qAsConst(job.results)) {
            if (Latin1::toQString(r.name).compare(name, Qt::CaseInsensitive) == 0) {
                kept.append(r);
                found = true;
                break;
            }
        }
        // Simulated under the picked spelling, from 0 to 100.
        if (!found)
            kept.append(randomResult(Latin1::toStd(name), 0, 100));
    }
    job.results = kept;
}
