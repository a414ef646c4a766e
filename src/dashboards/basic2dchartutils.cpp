/*
 * Turns a job result into the chart's key, title and number, and writes the texts of cells and
 * axis labels. resultNumber tries the job's typed value first, refuses byte data, then falls back
 * to leadingNumber on the text. cellText and axisLabel both rely on isWhole, so whole numbers keep
 * all their digits.
 */
#include "basic2dchartutils.h"

#include "cjob.h"
#include "cjobresult.h"
#include "exactnumber.h"
#include "latin1.h"

#include <cmath>
#include <locale>
#include <sstream>

QString Basic2DChartUtils::resultKey(const CJob &job, const CJobResult &result)
{
    const QString key = job.getDisplayName() + QLatin1Char('.') + Latin1::toQString(result.name);
    if (job.ecuName.empty())
        return key;
    // Job "Motor", result "rpm", ECU "E1" gives "Motor.rpm (E1)".
    return key + QStringLiteral(" (") + Latin1::toQString(job.ecuName) + QLatin1Char(')');
}

QString Basic2DChartUtils::resultTitle(const CJobResult &result)
{
    return Latin1::toQString(result.displayName.empty() ? result.name : result.displayName);
}

bool Basic2DChartUtils::resultNumber(const CJobResult &result, double &value)
{
    if (ExactNumber::resultValue(result, value))
        return true;
    if (ExactNumber::isByteData(result.format, result.typeName))
        return false;
    return leadingNumber(result.textValue, value);
}

bool Basic2DChartUtils::leadingNumber(const char *text, double &value)
{
    value = 0.0;
    std::istringstream in(text);
    // The classic locale makes "." the decimal point whatever the global locale says.
    in.imbue(std::locale::classic());
    double v = 0.0;
    // A failed read or a non-finite number leaves value at 0.
    if (!(in >> v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool Basic2DChartUtils::isWhole(double value)
{
    return std::isfinite(value) && std::trunc(value) == value;
}

QString Basic2DChartUtils::cellText(double value)
{
    // A whole number with all its digits, however many, so that it reads
    // whole (ten significant digits would give 12345678901 an exponent).
    if (isWhole(value))
        return ExactNumber::of(value);
    return QString::number(value, 'f', 2);
}

QString Basic2DChartUtils::axisLabel(double value, double step)
{
    if (isWhole(value) || !std::isfinite(value) || step == 0.0 || !std::isfinite(step))
        return QString::number(value, 'g', 10);
    // Value 1.5, step 0.01: "1.5" and 1.51 both read "1.5" at one decimal, so two decimals give
    // "1.50" (next "1.51").
    for (int decimals = 1; decimals <= 10; ++decimals) {
        const QString text = QString::number(value, 'f', decimals);
        const double next = double(text.toFloat()) + step;
        if (QString::number(next, 'f', decimals) != text)
            return text;
    }
    // Reached when even ten decimals cannot tell the label from the next one.
    return QString::number(value, 'g', 10);
}
