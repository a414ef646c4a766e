#pragma once
// The numbers of an Innovate channel's sample, for the serial chain and the
// MTS SDK alike: worked out in double precision, the whole-number parts
// first and one division last, so that a reading keeps the digits it has
// (sample 500 at multiplier 14.7 is 14.7, not the single 14.699999809...).
class InnovateReading
{
public:
    // The lambda of a sample (sample / 1000 + 0.5) times the multiplier and
    // times 10 to the power of tens (-1, 0 or 1): the AFR, or the lambda
    // itself with multiplier 1.
    static double lambdaTimes(double multiplier, int sample, int tens = 0)
    {
        const double per = tens < 0 ? 10000.0 : tens > 0 ? 100.0 : 1000.0;
        return multiplier * (sample + 500) / per;
    }

    // A sample of an analog input scaled into its range: min at 0, max at
    // fullScale (min + (max - min) / fullScale x sample).
    static double scaled(double min, double max, int sample, int fullScale)
    {
        return ((fullScale - sample) * min + sample * max) / fullScale;
    }
};
