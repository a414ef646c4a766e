#include "decimalarithmetic.h"

#include "powersoften.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
const auto &powersOfTen = PowersOfTen::exact;
const int MaxPlaces = PowersOfTen::Count - 1;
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
    const double magnitude = std::fabs(x);
    if (!(magnitude < double(MaxExact)))
        return false;
    if (x == std::trunc(x)) {
        d.mantissa = std::int64_t(x);
        d.places = 0;
        return true;
    }
    // x has a decimal of p places when the whole number nearest x times
    // 10^p, divided by 10^p, reads back as x. Below 2^40 that whole number
    // is the decimal's own, whatever the rounding of x and of the product.
    const auto placesOf = [x](int places, std::int64_t &whole) {
        const double scaled = std::nearbyint(x * powersOfTen[places]);
        if (scaled / powersOfTen[places] != x)
            return false;
        whole = std::int64_t(scaled);
        return true;
    };
    // The most places with x times their power of ten below 2^40. One try
    // there tells whether x has at most that many: a number of more (a
    // sensor's range spread over 1023 steps) has too many digits for an
    // exact product anyway, and plain doubles do.
    const int most = std::min(17, int((39 - std::ilogb(magnitude)) * 0.30102999));
    std::int64_t whole = 0;
    if (most < 1 || !placesOf(most, whole))
        return false;
    // The fewest places that do.
    for (int places = 1; places < most; ++places) {
        if (placesOf(places, whole)) {
            d.mantissa = whole;
            d.places = places;
            return true;
        }
    }
    placesOf(most, whole);
    d.mantissa = whole;
    d.places = most;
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
