/*
 * Fills a CJobResult in one of two ways: as a real value with a text form written by ExponentText,
 * or as a string of lowercase hex digits, two for each byte.
 */
#include "extsourceresult.h"

#include "exactnumber.h"
#include "exponenttext.h"

#include <limits>

void ExtSourceResult::setReal(CJobResult &result, double value)
{
    result.typeName = "real";
    result.format = 8;
    result.realValue = value;
    char text[32];
    ExponentText::write(value, text, sizeof text);
    result.setTextValue(text);
}

void ExtSourceResult::setHex(CJobResult &result, const QByteArray &bytes)
{
    static const char digits[] = "0123456789abcdef";
    result.typeName = "string";
    result.format = 6;
    const int n = qMin(bytes.size(), int(MaxHexBytes));
    // Example: the bytes 0x1F and 0xA0 give "1fa0". Only the first MaxHexBytes bytes are written,
    // and the terminator goes right after the last pair.
    for (int i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes.at(i));
        result.textValue[2 * i] = digits[b >> 4];
        result.textValue[2 * i + 1] = digits[b & 15];
    }
    result.textValue[2 * n] = '\0';
}
