/*
 * Holds the byte rules behind CSVText: splitting fields with CSV quotes, unquoting a split field,
 * classing a cell through NumberText, and reading a row's time as a millisecond count or a clock
 * time. Everything works on [b, e) pointer pairs. Fields point into the caller's buffer and last
 * only as long as it does.
 */
#include "csvtext.h"

#include "numbertext.h"

#include <vector>

namespace {
bool blank(char c)
{
    return c == ' ' || c == '\t';
}

void trim(const char *&b, const char *&e)
{
    while (b < e && blank(*b))
        ++b;
    while (e > b && blank(e[-1]))
        --e;
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

int CSVText::split(const char *b, const char *e, char sep, std::vector<Field> &out)
{
    out.clear();
    const char *p = b;
    for (;;) {
        // Only a quote at the start of a field opens quoted mode; a quote further in is plain
        // text.
        if (p < e && *p == '"') {
            // Quoted: "" inside is one quote; the field ends at the closing
            // quote, or at the line end when there is none.
            const char *start = p + 1;
            const char *q = start;
            while (q < e) {
                if (*q == '"') {
                    // A doubled quote is stepped over as a pair so the scan does not stop there.
                    // The pair stays in the field, and cellText folds it into one quote.
                    if (q + 1 < e && q[1] == '"') {
                        q += 2;
                        continue;
                    }
                    break;
                }
                ++q;
            }
            const char *inner = q;
            const char *afterQuote = q < e ? q + 1 : e;
            // The separator is searched for only after the closing quote, so `"a;b";c` with ';'
            // gives `a;b` and `c`.
            const char *next = static_cast<const char *>(std::memchr(afterQuote, sep, size_t(e - afterQuote)));
            const char *fieldEnd = next ? next : e;
            // Text after the closing quote stays with the field.
            out.push_back({start, fieldEnd == afterQuote ? inner : fieldEnd});
            if (!next)
                return int(out.size());
            p = next + 1;
            continue;
        }
        // A trailing separator leaves an empty last field, so "a;" has two fields.
        const char *next = static_cast<const char *>(std::memchr(p, sep, size_t(e - p)));
        if (!next) {
            out.push_back({p, e});
            return int(out.size());
        }
        out.push_back({p, next});
        p = next + 1;
    }
}

std::string CSVText::cellText(const char *line, const Field &field)
{
    // A field split from after an opening quote (never a separator, which
    // is no quote) was quoted.
    const bool quoted = field.begin > line && field.begin[-1] == '"';
    if (!quoted)
        return std::string(field.begin, field.end);
    std::string text;
    text.reserve(size_t(field.end - field.begin));
    for (const char *p = field.begin; p < field.end; ++p) {
        text += *p;
        if (*p == '"' && p + 1 < field.end && p[1] == '"')
            ++p;
    }
    return text;
}

CSVText::CellKind CSVText::readNumber(const char *b, const char *e, double &value)
{
    switch (NumberText::read(b, e, value, NumberText::PointOrComma)) {
    case NumberText::Number:
        return Number;
    case NumberText::Blank:
        return Empty;
    case NumberText::NoNumber:
        break;
    }
    return Text;
}

qint64 CSVText::readTime(const char *b, const char *e, bool &timeOfDay)
{
    timeOfDay = false;
    trim(b, e);
    if (std::memchr(b, ':', size_t(e - b)) == nullptr) {
        double v = 0.0;
        // !(v > 0.0) also rejects zero. The upper bound keeps the cast below within qint64.
        if (readNumber(b, e, v) != Number || !(v > 0.0) || v >= 9.0e18)
            return 0;
        // "1234.9" gives 1234.
        return qint64(v); // toward zero
    }
    // H:mm:ss[,zzz | .zzz]
    const char *p = b;
    // Reads up to maxDigits digits at the shared cursor p and advances it; false when fewer than
    // minDigits were read.
    auto number = [&](int minDigits, int maxDigits, int &out) {
        int n = 0;
        out = 0;
        while (p < e && digit(*p) && n < maxDigits) {
            out = out * 10 + (*p - '0');
            ++p;
            ++n;
        }
        return n >= minDigits;
    };
    int h = 0, m = 0, s = 0;
    // The hour takes one or two digits, and minutes and seconds exactly two: "8:05:03" reads,
    // "8:5:03" gives 0.
    if (!number(1, 2, h) || p == e || *p++ != ':' || !number(2, 2, m) || p == e || *p++ != ':' || !number(2, 2, s))
        return 0;
    int ms = 0;
    if (p < e && (*p == ',' || *p == '.')) {
        ++p;
        int fraction = 0;
        const char *start = p;
        if (!number(1, 3, fraction))
            return 0;
        // ",5" is half a second, ",050" fifty milliseconds.
        const int width = int(p - start);
        ms = width == 1 ? fraction * 100 : (width == 2 ? fraction * 10 : fraction);
    }
    // The whole field must be used and in range: "24:00:00", "12:00:00x" and ",1234" all give 0.
    if (p != e || h > 23 || m > 59 || s > 59)
        return 0;
    timeOfDay = true;
    // "08:00:01,5" gives (8*60+0)*60+1 = 28801 s, so 28801000 + 500 = 28801500.
    return ((qint64(h) * 60 + m) * 60 + s) * 1000 + ms;
}
