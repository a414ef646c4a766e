#pragma once
// What the passive CAN listener makes of the adapter's stamped frame lines:
// the seven broadcast values (four wheel speeds from 0x0CE, engine speed
// and pedal from 0x0AA, vehicle speed from 0x1A0) and the adapter's clock
// unwrapped past its 16 bits. Every frame line updates the values of its
// identifier whose bytes it carries and keeps the others; lines that are
// no stamped frame change nothing and count no wrap. A value the bus has
// not sent yet is none. A plain class: it takes lines and the moments they
// reached the program, gives values and times.
//
// A frame's time (timeStamp()) is never later than its arrival: the
// adapter's clock spaces the frames from the earliest base that any frame
// so far allows (its arrival less its adapter time since the first frame).
// Frames the adapter or the line held back and delivered in one burst
// thus come at their arrival, not spread over the seconds their stamps
// span ahead of it, and the frames after them keep the adapter's spacing.
// The times never run back while the arrivals do not.
#include "canframe.h"

#include <QByteArray>
#include <QtGlobal>

class CJob;

class CANBroadcastDecoder
{
public:
    enum Value { WheelSpeed1, WheelSpeed2, WheelSpeed3, WheelSpeed4, EngineSpeed, Pedal, VehicleSpeed, ValueCount };
    // The adapter's clock runs 0 .. 0xFFFF ms, then starts over.
    enum : quint64 { WrapMs = 0x10000 };

    // True when the line was a stamped frame (a job is due). arrivalMs:
    // when the line reached the program, in ms since the epoch; besides
    // placing the frame in time it counts the wraps of a line quiet for
    // longer than half a wrap, which the stamps alone cannot tell.
    bool takeLine(const char *line, int size, qint64 arrivalMs = 0);
    bool takeLine(const QByteArray &line, qint64 arrivalMs = 0)
    {
        return takeLine(line.constData(), line.size(), arrivalMs);
    }

    // The last reading; 0 while there is none (see hasValue).
    double value(int v) const { return values[v]; }
    bool hasValue(int v) const { return received[v]; }
    const CANFrame &lastFrame() const { return frame; }
    int wraps() const { return int(wrapCount); }
    // The last frame's stamp with the wraps before it, and the same of the
    // first frame: their difference is the time since the first frame.
    quint64 unwrappedTime() const { return wrapCount * WrapMs + frame.timeStamp; }
    quint64 firstTime() const { return first; }
    // The last frame's time in ms since the epoch (see above).
    qint64 timeStamp() const { return time; }

    // The seven results, in order: "wspd1" .. "wspd4", "RPM", "Pedal",
    // "Speed", each a real with its "%E" text, or without a number while
    // the bus has not sent it. Replaces the job's results.
    void fillJob(CJob &job) const;

private:
    void unwrap(qint64 arrivalMs);
    void decode();
    void take(int v, double value);

    double values[ValueCount] = {};
    bool received[ValueCount] = {};
    CANFrame frame;
    quint64 wrapCount = 0;
    quint64 previousStamp = 0;
    quint64 first = 0;
    quint64 frames = 0;
    qint64 previousArrival = 0;
    qint64 base = 0;
    qint64 time = 0;
};
