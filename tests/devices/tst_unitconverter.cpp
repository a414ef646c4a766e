// The units of sensor inputs: codes, the units offered per measurement
// type, and every supported conversion, worked out on the decimal digits of
// the value and the factor: a value keeps the digits it has (25 PSI are
// 172.368925 kPa).
#include "unitconverter.h"

#include <QtTest>

// Each test builds its own UnitConverter, so no state carries from one row or check to the next.
class TestUnitConverter : public QObject
{
    Q_OBJECT
private slots:
    void convert_data();
    void convert();
    void codesAndTypes();
};

void TestUnitConverter::convert_data()
{
    // Codes are plain ints. By the row names: 0 degC, 1 degF, 2 bar, 3 PSI, 4 inHG, 5 Hz, 6 RPM, 7
    // km/h, 8 mph and 9 kPa.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("degC degF") << 0 << 1 << 100.0 << 212.0;
    QTest::newRow("degC degF 0") << 0 << 1 << 0.0 << 32.0;
    QTest::newRow("degC degF 36.5") << 0 << 1 << 36.5 << 97.7;
    // 36.6 × 9/5 + 32 must come out as exactly 97.88, because the rows are checked with == and any
    // leftover binary rounding fails them.
    QTest::newRow("degC degF 36.6") << 0 << 1 << 36.6 << 97.88;
    QTest::newRow("bar kPa") << 2 << 9 << 1.5 << 150.0;
    QTest::newRow("bar PSI") << 2 << 3 << 2.0 << 2 * 14.5037738007;
    QTest::newRow("bar PSI 250") << 2 << 3 << 250.0 << 3625.943450175;
    QTest::newRow("bar inHG") << 2 << 4 << 1.0 << 29.52998307099999;
    QTest::newRow("PSI kPa") << 3 << 9 << 1.0 << 6.894757;
    QTest::newRow("PSI kPa 25") << 3 << 9 << 25.0 << 172.368925;
    QTest::newRow("RPM Hz") << 6 << 5 << 6000.0 << 100.0;
    // RPM to Hz divides by 60, so 1234.5 / 60 = 20.575 and 33.3 / 60 = 0.555.
    QTest::newRow("RPM Hz 1234.5") << 6 << 5 << 1234.5 << 20.575;
    QTest::newRow("RPM Hz 33.3") << 6 << 5 << 33.3 << 0.555;
    QTest::newRow("km/h mph") << 7 << 8 << 100.0 << 62.13712;
    // The factor is the one the 100 km/h row implies: 88.5 × 0.6213712 = 54.9913512.
    QTest::newRow("km/h mph 88.5") << 7 << 8 << 88.5 << 54.9913512;
    QTest::newRow("kPa PSI") << 9 << 3 << 100.0 << 100 / 6.8947573;
    QTest::newRow("kPa PSI 33.3") << 9 << 3 << 33.3 << 4.829756661630425;
    // 16 digits of factor: the decimal product would pass 2^53.
    QTest::newRow("bar inHG 1.5") << 2 << 4 << 1.5 << 1.5 * 29.52998307099999;
    QTest::newRow("kPa bar") << 9 << 2 << 250.0 << 2.5;
    QTest::newRow("kPa bar 101.3") << 9 << 2 << 101.3 << 1.013;
    QTest::newRow("a tenth") << 2 << 9 << 0.1 << 10.0;
    // convert returns -999.0 for every pair it does not offer: the reverse temperature and speed
    // directions, PSI to bar, a unit to itself and an unknown code.
    QTest::newRow("degF degC") << 1 << 0 << 50.0 << -999.0;
    QTest::newRow("PSI bar") << 3 << 2 << 1.0 << -999.0;
    QTest::newRow("PSI PSI") << 3 << 3 << 1.0 << -999.0;
    QTest::newRow("mph km/h") << 8 << 7 << 1.0 << -999.0;
    QTest::newRow("no unit") << -999 << 0 << 1.0 << -999.0;
}

void TestUnitConverter::convert()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, value);
    QFETCH(double, expected);
    UnitConverter converter;
    const double got = converter.convert(from, to, &value);
    // The comparison is exact equality, not a fuzzy compare. On failure the message shows the
    // result to 17 significant digits, enough to tell any two doubles apart.
    QVERIFY2(got == expected, qPrintable(QString::number(got, 'g', 17)));
}

void TestUnitConverter::codesAndTypes()
{
    UnitConverter converter;
    // Lookup matches the text exactly, with letter case, so "psi" and the empty string both give
    // -1.
    QCOMPARE(converter.unitCode("%"), 13);
    QCOMPARE(converter.unitCode("AFR"), -1);
    QCOMPARE(converter.unitCode("kPa"), 9);
    QCOMPARE(converter.unitCode("psi"), -1);
    QCOMPARE(converter.unitCode(""), -1);
    // Types 0 to 5 list their units in the order shown, while types 6 and 7 offer none.
    QCOMPARE(converter.unitsForType(0), (QStringList{"degC", "degF"}));
    QCOMPARE(converter.unitsForType(1), (QStringList{"bar", "PSI", "kPa", "inHG"}));
    QCOMPARE(converter.unitsForType(2), (QStringList{"RPM", "Hz"}));
    QCOMPARE(converter.unitsForType(3), (QStringList{"km/h", "mph"}));
    QCOMPARE(converter.unitsForType(4), QStringList{"AFR"});
    QCOMPARE(converter.unitsForType(5), QStringList{"g"});
    QCOMPARE(converter.unitsForType(6), QStringList());
    QCOMPARE(converter.unitsForType(7), QStringList());
    QCOMPARE(converter.unitName(12), QString("%"));
    QCOMPARE(converter.measurementType(11), 6);
    QCOMPARE(converter.measurementType(13), -1);
    // The no-unit code -999 has measurement type 8 but no name.
    QCOMPARE(converter.measurementType(-999), 8);
    QCOMPARE(converter.unitName(-999), QString());
    // A null value pointer also gives -999.
    QCOMPARE(converter.convert(0, 1, nullptr), -999.0);
}

// Runs with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestUnitConverter)
#include "tst_unitconverter.moc"
