// Decoding replies into named, scaled results: the data types, the number
// forms of the factors, the ignition bits of BMSS501, the bounds of every
// read, and the text line of the testing window.
#include "cjob.h"
#include "ecudataresponse.h"
#include "ecudatasolver.h"
#include "exactnumber.h"
#include "workdir.h"

#include <QtTest>
#include <cmath>

namespace {

// Builds a job with only the ECU name, job name and telegram set; the tests below show the solver
// picks a table by the ECU name and its rows by the exact telegram text.
CJob job(const char *ecu, const char *jobName, const char *telegram)
{
    CJob j;
    j.ecuName = ecu;
    j.jobName = jobName;
    j.telegram = telegram;
    return j;
}

// Every row shares the name "V" and telegram "T", so only position, type code and the two factors
// vary; such rows go straight to getSingleResult without any table lookup.
ResultInfoRow row(const QString &byte, const QString &type, const QString &factA, const QString &factB)
{
    ResultInfoRow r;
    r.NAME = r.JOBNAME = QStringLiteral("V");
    r.TELEGRAM = QStringLiteral("T");
    r.BYTE = byte;
    r.DATA_TYPE = type;
    r.FACT_A = factA;
    r.FACT_B = factB;
    return r;
}

// Returns a zero-filled reply of the given size with the bytes copied in at the given position, so
// every other byte reads 0.
QByteArray reply(int size, int at, const QByteArray &bytes)
{
    QByteArray r(size, '\0');
    r.replace(at, bytes.size(), bytes);
    return r;
}

} // namespace

// Checks how EcuDataSolver turns reply bytes into scaled values: type codes and byte orders,
// factors written with a decimal comma or point, reads past the data, table-driven jobs, the
// BMSS501 ignition bits, the locale, and the text line. Each test gets a fresh work directory and
// solver from init(), and cleanup() removes them.
class TstEcuDataSolver : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void value_data();
    void value();
    void boundedReads_data();
    void boundedReads();
    void mrma24Battery();
    void bmss501EngineSpeed();
    void digitalStatus_data();
    void digitalStatus();
    void d73Boost();
    void emptyLongNameAndUnknownType();
    void noTableOrTelegram();
    void defaultLocaleUntouched();
    void resultLine();

private:
    // Owned by the test and created anew in init(), so no test sees files another test wrote.
    WorkDir *wd = nullptr;
    EcuDataSolver *solver = nullptr;
};

void TstEcuDataSolver::init()
{
    // The empty table files are written before loadTables() is called, so the solver finds all
    // four when it loads.
    wd = new WorkDir;
    for (const char *key : {"MRMA24", "BMSS501", "D73N57C0", "MS430DS0"})
        QVERIFY(wd->write(QStringLiteral("ecudata/%1_DATATABLE").arg(key), QByteArray()));
    solver = new EcuDataSolver;
    solver->loadTables();
}

void TstEcuDataSolver::cleanup()
{
    // Deleted in the reverse order of creation, so the solver goes before the directory it read
    // from.
    delete solver;
    delete wd;
}

void TstEcuDataSolver::value_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("factA");
    QTest::addColumn<QString>("factB");
    QTest::addColumn<double>("expected");

    // 0x1B58 is 7000 read unsigned, and 7000 x 0.5 gives 3500.
    QTest::newRow("5: unsigned, high byte first") << "5" << QByteArray("\x1B\x58") << "0.5" << "0" << 3500.0;
    // 0xFF38 read signed is -200, and -200 x 0.1 gives -20.
    QTest::newRow("7: signed, high byte first") << "7" << QByteArray("\xFF\x38") << "0.1" << "0" << -20.0;
    // The same two bytes reversed: the low byte comes first, so 0x38, 0xFF is again 0xFF38, which
    // is -200.
    QTest::newRow("4: signed, low byte first") << "4" << QByteArray("\x38\xFF") << "1" << "0" << -200.0;
    // With the low byte first, 0x01, 0x02 is 0x0201, which is 513.
    QTest::newRow("4: positive") << "4" << QByteArray("\x01\x02") << "1" << "0" << 513.0;
    // 0xF6 read as a signed byte is -10, and -10 plus the offset -128 gives -138.
    QTest::newRow("3: signed byte") << "3" << QByteArray("\xF6") << "1" << "-128" << -138.0;
    // Code 2 reads 0x80 unsigned: 128 - 128 = 0. Code 3 reads the same byte signed, giving -128 -
    // 128 = -256 on the next row.
    QTest::newRow("2: 0x80 with offset") << "2" << QByteArray("\x80") << "1" << "-128" << 0.0;
    QTest::newRow("3: 0x80 with offset") << "3" << QByteArray("\x80") << "1" << "-128" << -256.0;
    // A comma marks the decimal point: 150 x 0.08139 = 12.2085.
    QTest::newRow("decimal comma") << "2" << QByteArray("\x96") << "0,08139" << "0" << 12.2085;
    // 10 x 6.0278 + 302.78 = 363.058, compared exactly.
    QTest::newRow("decimal point") << "2" << QByteArray("\x0A") << "6.0278" << "302.78" << 363.058;
    // The value has the digits of the decimal product, not those of the
    // factor's nearest double times the byte (13.022400000000001).
    QTest::newRow("decimal product") << "2" << QByteArray("\xA0") << "0,08139" << "0" << 13.0224;
    // 10 x 0.019531 = 0.19531, exact even though the product is below 1.
    QTest::newRow("decimal product below 1") << "2" << QByteArray("\x0A") << "0.019531" << "0" << 0.19531;
    // 3 x 0.1 + 0.07 = 0.37, where the double sum would carry extra digits.
    QTest::newRow("decimal product and offset") << "2" << QByteArray("\x03") << "0,1" << "0,07" << 0.37;
    // 0xFFF6 read signed is -10; -10 x 0.019531 = -0.19531, and adding -1.5 gives -1.69531.
    QTest::newRow("decimal product, negative") << "7" << QByteArray("\xFF\xF6") << "0,019531" << "-1,5" << -1.69531;
    // The expected value is the double product itself, so for a factor with this many digits the
    // result equals plain double multiplication.
    QTest::newRow("beyond whole doubles") << "5" << QByteArray("\xFF\xFF") << "0.1234567890123" << "0" << 65535 * 0.1234567890123;
    // A factor in exponent form is read too, and the product stays finite: 7 x 1e300.
    QTest::newRow("huge factor") << "2" << QByteArray("\x07") << "1e300" << "0" << 7e300;
    // Both separators are taken as the decimal point, never as a thousands separator.
    QTest::newRow("1.000 is one, not a thousand") << "2" << QByteArray("\x07") << "1.000" << "0" << 7.0;
    QTest::newRow("1,000 is one too") << "2" << QByteArray("\x07") << "1,000" << "0" << 7.0;
    // Factors that do not read as numbers count as 0, so the result is 0 x byte + offset; with
    // "abc" and "5" that gives 5.
    QTest::newRow("empty factors read 0") << "2" << QByteArray("\x07") << "" << "" << 0.0;
    QTest::newRow("not a number reads 0") << "2" << QByteArray("\x07") << "abc" << "5" << 5.0;
    QTest::newRow("unknown code: the plain byte") << "1" << QByteArray("\x10") << "1" << "0" << 16.0;
    // Code 6 reads one byte and still applies the factor: 16 x 0.5 = 8.
    QTest::newRow("code 6 with a factor") << "6" << QByteArray("\x10") << "0,5" << "0" << 8.0;
    // A code with a leading space is no known code; 0xF6 read unsigned with factor 1 gives 246.
    QTest::newRow("code text must match exactly") << " 2" << QByteArray("\xF6") << "1" << "0" << 246.0;
}

void TstEcuDataSolver::value()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, factA);
    QFETCH(QString, factB);
    QFETCH(double, expected);
    EcuDataResponse response;
    // The bytes sit at position 4 of a 12-byte reply, which is the BYTE "4" of the row built on
    // the next line.
    response.setData(reply(12, 4, bytes));
    const double v = solver->getSingleResult(row(QStringLiteral("4"), type, factA, factB), response);
    // Compared exactly; on failure the message shows 17 significant digits, so even a near miss in
    // the last digit is visible.
    QVERIFY2(v == expected, qPrintable(QString::number(v, 'g', 17)));
}

void TstEcuDataSolver::boundedReads_data()
{
    QTest::addColumn<int>("replyLength");
    // Where the reply's data lie; -1: bytes without a layout, data throughout.
    QTest::addColumn<int>("dataBegin");
    QTest::addColumn<int>("dataEnd");
    QTest::addColumn<QString>("byte");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("decoded");

    // A five-byte reply ends at position 4, so a one-byte read there fits.
    QTest::newRow("one byte at the last position") << 5 << -1 << -1 << "4" << "2" << true;
    // Four bytes end at position 3, so position 4 lies past the end.
    QTest::newRow("reply of exactly B bytes") << 4 << -1 << -1 << "4" << "2" << false;
    // Code 5 reads two bytes, 4 and 5, and a five-byte reply lacks 5.
    QTest::newRow("two bytes, the second missing") << 5 << -1 << -1 << "4" << "5" << false;
    QTest::newRow("two bytes at the end") << 6 << -1 << -1 << "4" << "7" << true;
    QTest::newRow("empty reply") << 0 << -1 << -1 << "0" << "2" << false;
    QTest::newRow("negative position") << 10 << -1 << -1 << "-1" << "2" << false;
    QTest::newRow("negative position, two bytes") << 10 << -1 << -1 << "-1" << "4" << false;
    // Position plus width would overflow int here, and the read must still be refused.
    QTest::newRow("position past int range") << 10 << -1 << -1 << "2147483647" << "5" << false;
    // A position that is not a number reads as 0, which a one-byte reply holds.
    QTest::newRow("position not a number reads 0") << 1 << -1 << -1 << "x" << "2" << true;
    QTest::newRow("unknown type reads one byte") << 4 << -1 << -1 << "4" << "6" << false;
    // A reply: header, data, check byte.
    QTest::newRow("last data byte") << 9 << 3 << 8 << "7" << "2" << true;
    QTest::newRow("the check byte is no data") << 9 << 3 << 8 << "8" << "2" << false;
    // A two-byte word at 7 would take in the check byte at 8.
    QTest::newRow("a word reaching the check byte") << 9 << 3 << 8 << "7" << "5" << false;
    QTest::newRow("the header is no data") << 9 << 3 << 8 << "2" << "2" << false;
    QTest::newRow("a word from the header") << 9 << 3 << 8 << "2" << "4" << false;
    QTest::newRow("first data byte") << 9 << 3 << 8 << "3" << "2" << true;
    // When begin equals end there are no data at all.
    QTest::newRow("a reply without data") << 4 << 3 << 3 << "3" << "2" << false;
}

void TstEcuDataSolver::boundedReads()
{
    QFETCH(int, replyLength);
    QFETCH(int, dataBegin);
    QFETCH(int, dataEnd);
    QFETCH(QString, byte);
    QFETCH(QString, type);
    QFETCH(bool, decoded);
    const ResultInfoRow r = row(byte, type, QStringLiteral("1"), QStringLiteral("0"));
    EcuDataResponse response;
    // With no layout, the overload taking raw bytes must agree with the one taking the response.
    if (dataBegin < 0) {
        // Every byte is 0x05, so any read that succeeds with factor 1 and offset 0 gives 5 or
        // 0x0505 = 1285, both positive, as checked below.
        response.setData(QByteArray(replyLength, '\x05'));
        QCOMPARE(EcuDataSolver::replyHoldsRow(r, response.data()), decoded);
    } else {
        response.setReply(QByteArray(replyLength, '\x05'), dataBegin, dataEnd);
    }
    QCOMPARE(EcuDataSolver::replyHoldsRow(r, response), decoded);
    const double v = solver->getSingleResult(r, response);
    // What the data do not hold is no number, never a 0.
    if (!decoded)
        QVERIFY2(std::isnan(v), qPrintable(QString::number(v)));
    else
        QVERIFY(v > 0.0);
}

void TstEcuDataSolver::mrma24Battery()
{
    CJob j = job("MRMA24_SERIAL", "STATUS_MRMA", "8212F321A1");
    EcuDataResponse response;
    response.setData(reply(16, 5, QByteArray("\x96")));
    // Byte 5 is 150, and the battery row gives 150 x 0.08139 = 12.2085, stored as real (format 8)
    // with text in six-digit exponent form.
    QVERIFY(solver->fillJobResults(j, response));
    QCOMPARE(j.getResultCount(), 11);
    const CJobResult &batt = j.resultAt(0);
    QCOMPARE(QString::fromStdString(batt.name), QStringLiteral("STATUS_UBATT"));
    QCOMPARE(QString::fromStdString(batt.displayName), QStringLiteral("Battery"));
    QCOMPARE(QString::fromStdString(batt.comment), QStringLiteral("Battery"));
    QCOMPARE(QString::fromStdString(batt.typeName), QStringLiteral("real"));
    QCOMPARE(batt.format, 8);
    QVERIFY(std::fabs(batt.realValue - 12.2085) < 1e-9);
    QCOMPARE(QString::fromLatin1(batt.textValue), QStringLiteral("1.220850E+01"));
    QCOMPARE(QString::fromStdString(batt.unit), QStringLiteral("V"));
    QCOMPARE(QString::fromStdString(batt.numberFormat), QStringLiteral("3.6"));
    // cTCO: byte 8 at 0 gives the offset alone.
    QCOMPARE(QString::fromStdString(j.resultAt(5).name), QStringLiteral("STATUS_LAMBDA"));
    // Byte 8 of this reply is 0, so the lambda row gives only its offset.
    QCOMPARE(j.resultAt(5).realValue, 302.78);
    QCOMPARE(QString::fromStdString(j.resultAt(5).unit), QStringLiteral("mV"));

    // What the plot, the log and PlayBack take of the battery at byte 160:
    // the digits of 160 x 0,08139.
    CJob j160 = job("MRMA24_SERIAL", "STATUS_MRMA", "8212F321A1");
    // The same response is reused with 160 at byte 5; 160 x 0.08139 is exactly 13.0224.
    response.setData(reply(16, 5, QByteArray("\xA0")));
    QVERIFY(solver->fillJobResults(j160, response));
    double logged = 0.0;
    // resultValue gives the value taken from a result, and of() writes its digits, which must be
    // those of the decimal product.
    QVERIFY(ExactNumber::resultValue(j160.resultAt(0), logged));
    QCOMPARE(ExactNumber::of(logged), QStringLiteral("13.0224"));

    // A short reply (five data bytes, then the check byte at 8): every row
    // still gives its result, in table order; those past the data have no
    // number, neither in their text nor in their value.
    CJob shortJob = job("MRMA24_SERIAL", "STATUS_MRMA", "8212F321A1");
    // The data are bytes 3 to 7: 61 A1 A0 11 22. Position 5 is 0xA0 = 160 again, and position 7 is
    // 0x22 = 34.
    response.setReply(QByteArray::fromHex("85F31261A1A011225F"), 3, 8);
    QVERIFY(solver->fillJobResults(shortJob, response));
    QCOMPARE(shortJob.getResultCount(), 11);
    // Every row keeps its name, display name and unit from the full reply; only its value is
    // missing.
    for (int i = 0; i < 11; ++i) {
        const CJobResult &r = shortJob.resultAt(i);
        QCOMPARE(r.name, j.resultAt(i).name);
        QCOMPARE(r.displayName, j.resultAt(i).displayName);
        QCOMPARE(r.unit, j.resultAt(i).unit);
        QCOMPARE(r.format, 8);
        const bool held = i < 3; // bytes 5, 6, 7
        QCOMPARE(std::isnan(r.realValue), !held);
        double value = 0;
        QCOMPARE(ExactNumber::resultValue(r, value), held);
    }
    double battery = 0;
    QVERIFY(ExactNumber::resultValue(shortJob.resultAt(0), battery));
    QCOMPARE(ExactNumber::of(battery), QStringLiteral("13.0224"));
    // Byte 7 is 0x22, which is 34, and that is the third row's result.
    QCOMPARE(shortJob.resultAt(2).realValue, 34.0);
}

void TstEcuDataSolver::bmss501EngineSpeed()
{
    CJob j = job("BMSS501_SERIAL", "STATUS_MESSWERTE", "12050B03");
    EcuDataResponse response;
    // The word 0x1B58 at byte 3 is 7000, matching the rpm checked below.
    response.setData(reply(64, 3, QByteArray("\x1B\x58")));
    QVERIFY(solver->fillJobResults(j, response));
    QCOMPARE(j.getResultCount(), 27);
    const CJobResult &rpm = j.resultAt(0);
    QCOMPARE(QString::fromStdString(rpm.name), QStringLiteral("STATUS_MOTORDREHZAHL"));
    QCOMPARE(QString::fromStdString(rpm.displayName), QStringLiteral("RPM"));
    QCOMPARE(rpm.realValue, 7000.0);
    QCOMPARE(QString::fromStdString(rpm.unit), QStringLiteral("1/min"));
    QCOMPARE(QString::fromStdString(rpm.numberFormat), QStringLiteral("5.1"));
}

void TstEcuDataSolver::digitalStatus_data()
{
    QTest::addColumn<QString>("ecu");
    QTest::addColumn<QString>("jobName");
    QTest::addColumn<int>("replyLength");
    QTest::addColumn<bool>("bits");

    QTest::newRow("BMSS501 STATUS_DIGITAL") << "BMSS501_SERIAL" << "STATUS_DIGITAL" << 64 << true;
    QTest::newRow("name only begins so") << "BMSS501_SERIAL" << "STATUS_DIGITAL_2" << 64 << true;
    QTest::newRow("job name is case-sensitive") << "BMSS501_SERIAL" << "status_digital" << 64 << false;
    QTest::newRow("ECU name must match exactly") << "BMSS501" << "STATUS_DIGITAL" << 64 << false;
    QTest::newRow("another ECU") << "MS430DS0_SERIAL" << "STATUS_DIGITAL" << 64 << false;
    // Seven bytes end at position 6, so the status byte 7 is missing.
    QTest::newRow("reply without byte 7") << "BMSS501_SERIAL" << "STATUS_DIGITAL" << 7 << true;
}

void TstEcuDataSolver::digitalStatus()
{
    QFETCH(QString, ecu);
    QFETCH(QString, jobName);
    QFETCH(int, replyLength);
    QFETCH(bool, bits);
    CJob j = job(ecu.toLatin1().constData(), jobName.toLatin1().constData(), "12050B03");
    EcuDataResponse response;
    QByteArray r(replyLength, '\0');
    if (replyLength > 7)
        r[7] = '\x25';
    response.setData(r);
    // The return value is not checked, because the cases with no matching table are expected to
    // fail.
    solver->fillJobResults(j, response);
    int first = 0;
    if (bits) {
        const int expected[6] = {1, 0, 1, 0, 0, 1};
        // The six ignition bits come first, before any table rows.
        QVERIFY(j.getResultCount() >= 6);
        for (int i = 0; i < 6; ++i) {
            const CJobResult &z = j.resultAt(i);
            QCOMPARE(QString::fromStdString(z.name), QStringLiteral("ZUENDUNG%1_AKTIV").arg(i));
            QCOMPARE(z.displayName, z.name);
            // Bit results have no unit, comment or number format, and their display name is their
            // name.
            QVERIFY(z.unit.empty() && z.comment.empty() && z.numberFormat.empty());
            if (replyLength <= 7) {
                // No status byte: the bits are there, without a number.
                double value = 0;
                QVERIFY(!ExactNumber::resultValue(z, value));
                QVERIFY(std::isnan(z.realValue));
                continue;
            }
            QCOMPARE(QString::fromStdString(z.typeName), QStringLiteral("int"));
            // Format 2 is an int result; it carries the bit in both intValue and realValue.
            QCOMPARE(z.format, 2);
            QCOMPARE(int(z.intValue), expected[i]);
            QCOMPARE(z.realValue, double(expected[i]));
            QCOMPARE(QString::fromLatin1(z.textValue), expected[i] ? QStringLiteral("1.000000E+00") : QStringLiteral("0.000000E+00"));
        }
        first = 6;
    }
    // No ZUENDUNG result may appear outside the first six, or anywhere when no bits are produced.
    for (int i = first; i < j.getResultCount(); ++i)
        QVERIFY(!QString::fromStdString(j.resultAt(i).name).startsWith(QStringLiteral("ZUENDUNG")));
    // The count is skipped for the ECU with another table and for the name that matches no table;
    // every other case has 27 table rows after any bits.
    if (ecu != QLatin1String("MS430DS0_SERIAL") && ecu != QLatin1String("BMSS501"))
        QCOMPARE(j.getResultCount(), first + 27);
}

void TstEcuDataSolver::d73Boost()
{
    CJob j = job("D73N57C0_SERIAL", "STATUS_LADEDRUCK", "8412F12C10076D");
    EcuDataResponse response;
    // 84 F1 12 6C 10 then the raw boost word 0x2B67 = 11111.
    response.setData(QByteArray::fromHex("84F1126C102B6700"));
    QVERIFY(solver->fillJobResults(j, response));
    QCOMPARE(j.getResultCount(), 1);
    const CJobResult &boost = j.resultAt(0);
    QCOMPARE(QString::fromStdString(boost.name), QStringLiteral("STATUS_LADEDRUCK_IST"));
    QCOMPARE(QString::fromStdString(boost.displayName), QStringLiteral("STAT_LADEDRUCK_WERT"));
    // The factor 0.091554 has no exact double, so a tolerance is used: 11111 x 0.091554.
    QVERIFY(std::fabs(boost.realValue - 11111 * 0.091554) < 1e-9);
    QCOMPARE(QString::fromStdString(boost.unit), QStringLiteral("hPa"));
    QCOMPARE(QString::fromStdString(boost.numberFormat), QStringLiteral("6.6"));
}

void TstEcuDataSolver::emptyLongNameAndUnknownType()
{
    // ECTPWM: code "0", factor "0,3922", no long name.
    CJob j = job("MS430DS0_SERIAL", "STEUERN", "1206228300");
    EcuDataResponse response;
    // One byte 0x64 is 100; code "0" still applies the factor, giving 100 x 0.3922.
    response.setData(QByteArray::fromHex("64"));
    QVERIFY(solver->fillJobResults(j, response));
    QCOMPARE(j.getResultCount(), 1);
    const CJobResult &r = j.resultAt(0);
    QCOMPARE(QString::fromStdString(r.name), QStringLiteral("STEUERN_KF_THERMOSTAT"));
    // With no long name, the display name falls back to the result name and the comment stays
    // empty.
    QCOMPARE(r.displayName, r.name);
    QVERIFY(r.comment.empty());
    QVERIFY(std::fabs(r.realValue - 100 * 0.3922) < 1e-9);
    QCOMPARE(QString::fromStdString(r.unit), QStringLiteral("%"));
}

void TstEcuDataSolver::noTableOrTelegram()
{
    EcuDataResponse response;
    response.setData(QByteArray(64, '\x01'));
    CJob noTable = job("MS410DS1_SERIAL", "X", "12050B03");
    // There is no table for this ECU, so the call fails and adds no results.
    QVERIFY(!solver->fillJobResults(noTable, response));
    QCOMPARE(noTable.getResultCount(), 0);
    // The telegram matches only in upper case, so the lower-case form finds no rows.
    CJob noRows = job("MRMA24_SERIAL", "X", "8212f321a1");
    QVERIFY(!solver->fillJobResults(noRows, response));
    QCOMPARE(noRows.getResultCount(), 0);
    // An empty reply gives the table's results, none with a number.
    CJob empty = job("MRMA24_SERIAL", "X", "8212F321A1");
    response.setData(QByteArray());
    QVERIFY(solver->fillJobResults(empty, response));
    QCOMPARE(empty.getResultCount(), 11);
    // With no data, each result has NaN as its value and an empty text.
    for (const CJobResult &r : empty.results)
        QVERIFY(std::isnan(r.realValue) && QByteArray(r.textValue).isEmpty());
}

void TstEcuDataSolver::defaultLocaleUntouched()
{
    // The default locale is saved and set back at the end, so the tests that follow see it
    // unchanged.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    CJob j = job("MRMA24_SERIAL", "STATUS_MRMA", "8212F321A1");
    EcuDataResponse response;
    response.setData(reply(16, 5, QByteArray("\x96")));
    QVERIFY(solver->fillJobResults(j, response));
    // The decimal comma in factors must be parsed without changing the application's default
    // locale.
    QCOMPARE(QLocale().language(), QLocale::C);
    QCOMPARE(QLocale().toString(1.5), QStringLiteral("1.5"));
    QLocale::setDefault(before);
}

void TstEcuDataSolver::resultLine()
{
    CJob j = job("MRMA24_SERIAL", "STATUS_MRMA", "8212F321A1");
    // The battery is the first row for this telegram; the pointer is checked before use.
    auto rows = solver->getEcuDataTable(j)->rowsForTelegram(j);
    QVERIFY(rows);
    EcuDataResponse response;
    response.setData(reply(16, 5, QByteArray("\x96")));
    const QString line = solver->formatResultLine(rows->first(), response);
    // The name is padded to 40 columns, then comes the dash separator, then the value
    // right-aligned in 15 columns (8 spaces + 7 digits), three spaces, and the unit padded to 10.
    QCOMPARE(line, QStringLiteral("Battery") + QString(33, ' ') + " --------------------- " + QString(8, ' ')
                       + "12.2085" + "   " + "V" + QString(9, ' '));
    // A long name longer than its column is not cut, and "%" signs stay.
    ResultInfoRow r = row("0", "2", "1", "0");
    // The name's "%1" and "%2" and the unit's "%3" must come out as written, so no argument
    // substitution is done on them.
    r.LNAME = QStringLiteral("%1 %2 ") + QString(45, 'x');
    r.MEAS = QStringLiteral("%3");
    response.setData(QByteArray::fromHex("FF"));
    QCOMPARE(solver->formatResultLine(r, response),
             r.LNAME + " --------------------- " + QString(12, ' ') + "255   %3" + QString(8, ' '));
}

// The tests run without a GUI application, and the moc output is included because the Q_OBJECT
// class is declared in this file.
QTEST_GUILESS_MAIN(TstEcuDataSolver)
#include "tst_ecudatasolver.moc"
