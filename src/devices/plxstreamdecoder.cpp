/*
 * Finds PLX frames in a byte stream and reads sensor records out of them. feed() keeps a partly
 * read frame in buffer and inFrame between calls, so a frame cut at the end of one block is
 * finished by the next. recordCount() and record() then split a finished frame into six-bit-packed
 * records. resultName() and convertValue() turn a record's address, instance and raw data into a
 * result name and a value in the chosen unit.
 */
#include "plxstreamdecoder.h"

void PLXStreamDecoder::reset()
{
    // Only the partial frame is forgotten; the dropped count is kept.
    buffer.clear();
    inFrame = false;
}

bool PLXStreamDecoder::feed(const char *bytes, int count, QByteArray &frame)
{
    bool complete = false;
    for (int i = 0; i < count; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == Start) {
            // A start byte after data throws away the frame begun before it and counts it. A start
            // byte repeated right after another is not counted.
            if (inFrame && buffer.size() > 1)
                ++dropped;
            buffer.clear();
            buffer.append(char(b));
            inFrame = true;
        } else if (!inFrame) {
            // Garbage between frames.
        } else if (b == Stop) {
            // Start byte and whole records only: any other length is a cut
            // frame whose records would be read shifted.
            const int body = buffer.size() - 1;
            if (body > 0 && body % RecordSize == 0) {
                buffer.append(char(b));
                // Each later complete frame in the same call overwrites this one, so the caller
                // gets the last; if none completes, frame is left as it was.
                frame = buffer;
                complete = true;
            } else {
                ++dropped;
            }
            buffer.clear();
            inFrame = false;
        } else if (b > 0x3F || buffer.size() >= MaxFrame - 1) {
            ++dropped;
            buffer.clear();
            inFrame = false;
        } else {
            buffer.append(char(b));
        }
    }
    return complete;
}

int PLXStreamDecoder::recordCount(const QByteArray &frame)
{
    if (frame.size() < 2 + RecordSize)
        return 0;
    // Start and stop bytes are left out; with five-byte records, a 12-byte frame holds (12 - 2) /
    // 5 = 2.
    return (frame.size() - 2) / RecordSize;
}

PLXStreamDecoder::Record PLXStreamDecoder::record(const QByteArray &frame, int k)
{
    const int at = 1 + k * RecordSize;
    // Each byte gives its low six bits, and a byte past the end of the frame reads as 0 rather
    // than out of bounds.
    auto byte = [&frame](int i) { return i < frame.size() ? int(static_cast<unsigned char>(frame.at(i))) & 0x3F : 0; };
    Record r;
    // Two six-bit bytes make one 12-bit number: bytes 1 and 2 give (1 << 6) | 2 = 66.
    r.address = (byte(at) << 6) | byte(at + 1);
    r.instance = byte(at + 2);
    r.data = (byte(at + 3) << 6) | byte(at + 4);
    return r;
}

QByteArray PLXStreamDecoder::resultName(int address, int instance)
{
    // Indexed by address; the empty slot at 1 and any address past the end fall back to the
    // generic name.
    static const char *const prefixes[] = {
        "STAT_AFR_",           nullptr,
        "STAT_FLUID_TEMP_",    "STAT_VACUUM_",
        "STAT_BOOST_",         "STAT_AIR_INTAKE_",
        "STAT_RPM_",           "STAT_VEHICLE_SPEED_",
        "STAT_THROTTLE_POSITION_", "STAT_ENGINE_LOAD_",
        "STAT_FLUID_PRESSURE_", "STAT_TIMING_",
        "STAT_MAP_",           "STAT_MAF_",
        "STAT_STFT_",          "STAT_LTFT_",
        "STAT_NARROWBAND_",    "STAT_FUEL_LEVEL_",
        "STAT_VOLT_METER_",    "STAT_KNOCK_",
        "STAT_DUTY_CYCLE_",
    };
    const int kinds = int(sizeof prefixes / sizeof prefixes[0]);
    // Address 6, instance 0 gives "STAT_RPM_0"; address 1, instance 2 gives "STAT_SENSOR_1_2".
    if (address >= 0 && address < kinds && prefixes[address])
        return QByteArray(prefixes[address]) + QByteArray::number(instance);
    return "STAT_SENSOR_" + QByteArray::number(address) + '_' + QByteArray::number(instance);
}

double PLXStreamDecoder::convertValue(int address, int unit, int raw)
{
    // Each formula as whole numbers over a whole number, divided once: the
    // double nearest the value, so that a reading keeps its digits (96 in
    // lambda is 0.936, not the 0.9359999999999999 of (96 / 3.75 + 68) / 100;
    // 96 x 19.55 RPM is 1876.8). The products stay far below 2^53: exact.
    const double r = raw;
    switch (address) {
    case 0: // wideband air/fuel: lambda, then the ratio of one fuel per unit
        switch (unit) {
        // Raw 0 gives 255 / 375 = 0.68, and raw 96 gives 351 / 375 = 0.936.
        case 0: return (r + 255) / 375;                     // (r / 3.75 + 68) / 100
        case 1: return (2 * r + 510) / 51;                  // (r / 2.55 + 100) / 10
        case 2: return (10 * r + 2580) / 258;               // (r / 2.58 + 100) / 10
        case 3: return (1000 * r + 254736) / 58560;         // (r / 5.856 + 43.5) / 10
        case 4: return (10000 * r + 2571039) / 416700;      // (r / 4.167 + 61.7) / 10
        case 5: return (10000 * r + 2552352) / 241700;      // (r / 2.417 + 105.6) / 10
        case 6: return (100 * r + 25506) / 2180;            // (r / 2.18 + 117) / 10
        }
        break;
    case 1: // exhaust gas temperature
    case 5: // intake air temperature
        if (unit == 0)
            return r;
        if (unit == 1)
            return (1000 * r + 17760) / 555;                // r / 0.555 + 32
        break;
    case 2: // fluid temperature
        // Units 2 and 3 read the same as units 0 and 1.
        if (unit == 0 || unit == 2)
            return r;
        if (unit == 1 || unit == 3)
            return (1000 * r + 17760) / 555;
        break;
    case 3: // vacuum
        if (unit == 0)
            return (3409027 - 10000 * r) / 113900;          // -(r / 11.39 - 29.93)
        if (unit == 1)
            return -(223 * r + 76040) / 100;                // -(r x 2.23 + 760.4)
        break;
    case 4: // boost
        if (unit == 0 || unit == 2 || unit == 4)
            return 100 * r / 2273;                          // r / 22.73
        if (unit == 1 || unit == 3 || unit == 5)
            return 100 * r / 32947;                         // r / 329.47
        break;
    case 6: return 1955 * r / 100;                          // r x 19.55
    case 7:
        if (unit == 0)
            return 100 * r / 639;                           // r / 6.39
        if (unit == 1)
            return 100 * r / 397;                           // r / 3.97
        break;
    case 8:
    case 9: return r;
    case 10: // fluid pressure
        if (unit == 0 || unit == 3)
            return 1000 * r / 5115;                         // r / 5.115
        if (unit == 1 || unit == 4)
            return 100 * r / 7273;                          // r / 72.73
        if (unit == 2 || unit == 5)
            return 100 * r / 7422;                          // r / 74.22
        break;
    case 11: return r - 64;
    case 12:
        if (unit == 0)
            return r;
        if (unit == 1)
            return 1000 * r / 3386;                         // r / 3.386
        break;
    case 13:
        if (unit == 0)
            return r;
        if (unit == 1)
            return 100 * r / 754;                           // r / 7.54
        break;
    case 14:
    case 15: return r - 100;
    case 16:
        if (unit == 0)
            return r;
        if (unit == 1)
            return 100 * r / 7843;                          // r / 78.43
        break;
    case 17: return r;
    case 18: return 100 * r / 5115;                         // r / 51.15
    case 19: return 10 * r / 2046;                          // r / 204.6
    case 20:
        if (unit == 0)
            return 100 * r / 1023;                          // r / 10.23
        if (unit == 1)
            return (102300 - 100 * r) / 1023;               // 100 - r / 10.23
        break;
    }
    // An address outside 0 to 20, or a unit its case does not list, gives NoValue instead of a
    // number.
    return NoValue;
}
