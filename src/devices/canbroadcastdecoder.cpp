#include "canbroadcastdecoder.h"

#include "cjob.h"
#include "exactnumber.h"
#include "extsourceresult.h"

bool CANBroadcastDecoder::takeLine(const char *line, int size, qint64 arrivalMs)
{
    if (!CANFrame::parseStamped(line, size, frame))
        return false;
    unwrap(arrivalMs);
    decode();
    return true;
}

void CANBroadcastDecoder::unwrap(qint64 arrivalMs)
{
    if (frames > 0) {
        if (frame.timeStamp < previousStamp)
            ++wrapCount;
        // The stamps tell a step of less than a wrap; a line quiet for
        // longer hid whole wraps, as many as bring the step nearest to the
        // time between the arrivals. A wrap too many (a frame held back
        // that long) only puts that frame at its arrival and moves the
        // base back by as much, so the frames after it keep their times; a
        // wrap too few would leave every later frame a wrap behind.
        const qint64 step = qint64((frame.timeStamp - previousStamp) & (WrapMs - 1));
        const qint64 gap = arrivalMs - previousArrival;
        if (gap - step > qint64(WrapMs / 2))
            wrapCount += quint64((gap - step + qint64(WrapMs / 2)) / qint64(WrapMs));
    }
    previousStamp = frame.timeStamp;
    previousArrival = arrivalMs;
    if (frames == 0)
        first = unwrappedTime();
    const qint64 sinceFirst = qint64(unwrappedTime() - first);
    // The earliest base the arrivals allow: no frame so far came before
    // its time, this one included.
    if (frames == 0 || arrivalMs - sinceFirst < base)
        base = arrivalMs - sinceFirst;
    time = base + sinceFirst;
    ++frames;
}

void CANBroadcastDecoder::decode()
{
    // A value whose bytes the frame does not carry (a cut or empty frame)
    // keeps its last reading: a missing byte read as 0 would be a false one.
    const int n = frame.data.size();
    auto d = [this](int i) -> unsigned { return uchar(frame.data.at(i)); };
    // Whole steps divided once: 3 steps of 0.1 km/h are 0.3, not the
    // 0.30000000000000004 of 3 x 0.1.
    switch (frame.identifier) {
    case 0x0CE:
        for (int w = 0; w < 4 && 2 * w + 1 < n; ++w)
            take(WheelSpeed1 + w, d(2 * w + 1) * 256 + d(2 * w));
        break;
    case 0x0AA:
        if (n > 3)
            take(Pedal, d(3) * 39 / 100.0);
        if (n > 5)
            take(EngineSpeed, (d(5) * 256 + d(4)) * 0.25);
        break;
    case 0x1A0:
        if (n > 1)
            take(VehicleSpeed, ((d(1) & 0x0F) * 256 + d(0)) / 10.0);
        break;
    default:
        break;
    }
}

void CANBroadcastDecoder::take(int v, double value)
{
    values[v] = value;
    received[v] = true;
}

void CANBroadcastDecoder::fillJob(CJob &job) const
{
    static const char *const names[ValueCount][2] = {
        {"wspd1", "Wheel Speed1"}, {"wspd2", "Wheel Speed2"}, {"wspd3", "Wheel Speed3"}, {"wspd4", "Wheel Speed4"},
        {"RPM", "RPM"},           {"Pedal", "Pedal"},         {"Speed", "Speed"},
    };
    job.results.resize(ValueCount);
    for (int v = 0; v < ValueCount; ++v) {
        CJobResult &r = job.results[v];
        r.name = names[v][0];
        r.displayName = names[v][1];
        // Every result from the first frame on, so that the plot's rows and
        // the log's columns stay; one the bus has not sent has no number.
        if (received[v])
            ExtSourceResult::setReal(r, values[v]);
        else
            ExactNumber::setNoNumber(r);
    }
}
