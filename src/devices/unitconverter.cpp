/*
 * Builds two maps from a fixed unit table: one from code to name and one from code to measurement
 * type, where a type of -1 leaves the code with no type entry. unitCode searches the names back
 * from a name. convert handles a fixed set of directed pairs with decimal arithmetic. unitsForType
 * lists names per type on its own, without using the table.
 */
#include "unitconverter.h"

#include "decimalarithmetic.h"

UnitConverter::UnitConverter(QObject *parent)
    : QObject(parent)
{
    struct Unit
    {
        int code;
        const char *name;
        int type;
    };
    // Codes 12 and 13 share the name "%", but only 12 gets a type, so measurementType(13) is -1.
    static const Unit units[] = {
        {0, "degC", 0}, {1, "degF", 0}, {2, "bar", 1},  {3, "PSI", 1},  {4, "inHG", 1},
        {5, "Hz", 2},   {6, "RPM", 2},  {7, "km/h", 3}, {8, "mph", 3},  {9, "kPa", 1},
        {10, "g", 5},   {11, "V", 6},   {12, "%", 7},   {13, "%", -1},
    };
    for (const Unit &u : units) {
        names.insert(u.code, QString::fromLatin1(u.name));
        if (u.type >= 0)
            types.insert(u.code, u.type);
    }
    // No unit: a measurement type of its own, no name.
    types.insert(NoUnit, 8);
}

QStringList UnitConverter::unitsForType(int type) const
{
    switch (type) {
    case 0: return {QStringLiteral("degC"), QStringLiteral("degF")};
    case 1: return {QStringLiteral("bar"), QStringLiteral("PSI"), QStringLiteral("kPa"), QStringLiteral("inHG")};
    case 2: return {QStringLiteral("RPM"), QStringLiteral("Hz")};
    case 3: return {QStringLiteral("km/h"), QStringLiteral("mph")};
    case 4: return {QStringLiteral("AFR")};
    case 5: return {QStringLiteral("g")};
    default: return {};
    }
}

int UnitConverter::unitCode(const QString &name) const
{
    // With the table above, "%" matches 12 and then 13, so 13 is returned.
    int code = -1;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        if (it.value() == name)
            code = it.key(); // ascending keys: the highest match stays
    }
    return code;
}

double UnitConverter::convert(int fromCode, int toCode, const double *value) const
{
    // A null value gives NoUnit, which is -999.0 as a double.
    if (!value)
        return NoUnit;
    const double v = *value;
    // The factors are decimals: worked out on the decimal digits and
    // divided once, so that 25 PSI are 172.368925 kPa, not
    // 172.36892500000002, and 6000 RPM are 100 Hz.
    switch (fromCode) {
    // degC to degF is the only pair from code 0: 100 gives 100 x 1.8 + 32 = 212.
    case 0:
        if (toCode == 1)
            return DecimalArithmetic::linear(v, 1.8, 32);
        break;
    case 2:
        if (toCode == 3)
            return DecimalArithmetic::linear(v, 14.5037738007);
        if (toCode == 4)
            return DecimalArithmetic::linear(v, 29.52998307099999);
        if (toCode == 9)
            return DecimalArithmetic::linear(v, 100);
        break;
    case 3:
        if (toCode == 9)
            return DecimalArithmetic::linear(v, 6.894757);
        break;
    case 6:
        if (toCode == 5)
            return DecimalArithmetic::quotient(v, 60);
        break;
    case 7:
        if (toCode == 8)
            return DecimalArithmetic::linear(v, 0.6213712);
        break;
    case 9:
        if (toCode == 3)
            return DecimalArithmetic::quotient(v, 6.8947573);
        if (toCode == 2)
            return DecimalArithmetic::quotient(v, 100);
        break;
    }
    // Every pair not listed falls through to here, including a code to itself and the reverse of
    // one-way pairs such as degF to degC.
    return NoUnit;
}
