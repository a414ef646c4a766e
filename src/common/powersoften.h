#pragma once
// The powers of ten a double holds exactly: 10^0 to 10^22. A whole number
// of up to 15 digits times or over one of them rounds once, as the full
// conversion of its decimal text would.
#include <cmath>

namespace PowersOfTen {
constexpr double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int Count = int(sizeof exact / sizeof exact[0]);

// 10^n, as std::pow gives it; from the table where it holds n.
inline double of(int n)
{
    if (n >= 0 && n < Count)
        return exact[n];
    if (n < 0 && n > -Count)
        return 1.0 / exact[-n];
    return std::pow(10.0, double(n));
}
} // namespace PowersOfTen
