#pragma once
// Products and quotients of numbers that are decimals to their user (an ECU
// table's factor "0,08139", a unit's 6.894757, a reading of 25): worked out
// on their decimal digits, whole numbers over a power of ten, and divided
// once, so that the result is the double nearest the decimal result and
// reads as it (160 x 0.08139 is 13.0224, not 13.022400000000001). Each
// operand counts as the shortest decimal that reads back as it. Where an
// operand has more places than a double holds apart, or the whole numbers
// would pass 2^53, plain double arithmetic gives the result.
class DecimalArithmetic
{
public:
    // value x factor + offset.
    static double linear(double value, double factor, double offset = 0.0);
    // value / divisor.
    static double quotient(double value, double divisor);
};
