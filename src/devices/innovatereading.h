#pragma once
// The numbers of an Innovate channel's sample, for the serial chain and the
// MTS SDK alike. The multiplier and an input's range are decimals to their
// user (14.7, 147 tenths, 7.35 to 22.39): worked out on their decimal
// digits and divided once, so that every path gives the same number for the
// same reading, the double nearest the decimal result (sample 473 at 14.7
// is 14.3031 as at 147 tenths, not 14.303099999999999).
#include "decimalarithmetic.h"

class InnovateReading
{
public:
    // The lambda of a sample (sample / 1000 + 0.5) times the multiplier and
    // times 10 to the power of tens (-1, 0 or 1): the AFR, or the lambda
    // itself with multiplier 1.
    static double lambdaTimes(double multiplier, int sample, int tens = 0)
    {
        const double per = tens < 0 ? 10000.0 : tens > 0 ? 100.0 : 1000.0;
        return DecimalArithmetic::linear(multiplier, (sample + 500) / per);
    }

    // A sample of an analog input scaled into its range: min at 0, max at
    // fullScale (min + (max - min) / fullScale x sample).
    static double scaled(double min, double max, int sample, int fullScale)
    {
        const double sum =
            DecimalArithmetic::linear(sample, max, DecimalArithmetic::linear(fullScale - sample, min));
        return DecimalArithmetic::quotient(sum, fullScale);
    }
};
