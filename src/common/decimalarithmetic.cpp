#include "decimalarithmetic.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {
// Every power of ten up to 10^22 is a double exactly.
const double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const int MaxPlaces = 22;
// Beyond this a whole number is no longer a double exactly.
const std::int64_t MaxExact = std::int64_t(1) << 53;

// mantissa / 10^places, places >= 0.
struct Decimal
{
    std::int64_t mantissa = 0;
    int places = 0;
};

bool timesPowerOfTen(std::int64_t &n, int power)
{
    for (; power > 0; --power) {
        if (__builtin_mul_overflow(n, std::int64_t(10), &n))
            return false;
    }
    return true;
}

bool exact(std::int64_t n)
{
    return n <= MaxExact && n >= -MaxExact;
}

// The shortest decimal that reads back as x; false when it has no such
// form within the bounds above (nan, inf, too many places).
bool decimalOf(double x, Decimal &d)
{
    if (!std::isfinite(x))
        return false;
    // Readings and factors mostly have few places: the first power of ten
    // that makes x whole, and divides back to x, gives its digits without
    // writing them out. Once x times a power of ten passes 2^53 its digits
    // are too many for any exact product: plain doubles do then. Only a
    // tiny number with more places than the loop tries is written out.
    for (int places = 0; places <= 17; ++places) {
        const double whole = x * powersOfTen[places];
        if (!(std::fabs(whole) < double(MaxExact)))
            return false;
        if (whole == std::trunc(whole) && whole / powersOfTen[places] == x) {
            d.mantissa = std::int64_t(whole);
            d.places = places;
            return true;
        }
    }
    char text[40];
    const auto r = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific);
    if (r.ec != std::errc())
        return false;
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::int64_t mantissa = 0;
    int fraction = 0;
    bool point = false;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        mantissa = mantissa * 10 + (*p - '0'); // at most 17 digits
        if (point)
            ++fraction;
    }
    int exponent = 0;
    if (p == r.ptr || std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent).ec != std::errc())
        return false;
    int places = fraction - exponent;
    if (places < 0) {
        if (!timesPowerOfTen(mantissa, -places))
            return false;
        places = 0;
    }
    if (places > MaxPlaces)
        return false;
    d.mantissa = negative ? -mantissa : mantissa;
    d.places = places;
    return true;
}
} // namespace

double DecimalArithmetic::linear(double value, double factor, double offset)
{
    Decimal v, a, b;
    if (decimalOf(value, v) && decimalOf(factor, a) && decimalOf(offset, b)) {
        const int productPlaces = v.places + a.places;
        const int places = productPlaces > b.places ? productPlaces : b.places;
        std::int64_t product = 0;
        std::int64_t shifted = b.mantissa;
        std::int64_t sum = 0;
        if (places <= MaxPlaces && !__builtin_mul_overflow(v.mantissa, a.mantissa, &product)
            && timesPowerOfTen(product, places - productPlaces) && timesPowerOfTen(shifted, places - b.places)
            && !__builtin_add_overflow(product, shifted, &sum) && exact(sum))
            return double(sum) / powersOfTen[places];
    }
    return value * factor + offset;
}

double DecimalArithmetic::quotient(double value, double divisor)
{
    Decimal v, d;
    if (divisor != 0.0 && decimalOf(value, v) && decimalOf(divisor, d)) {
        // (mv / 10^pv) / (md / 10^pd): both whole numbers of the same places.
        std::int64_t numerator = v.mantissa;
        std::int64_t denominator = d.mantissa;
        if (timesPowerOfTen(numerator, d.places - v.places) && timesPowerOfTen(denominator, v.places - d.places)
            && exact(numerator) && exact(denominator))
            return double(numerator) / double(denominator);
    }
    return value / divisor;
}
