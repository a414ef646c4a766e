#pragma once
// A picture saved as a PNG file whole or not at all: a screenshot cut off by
// a full disk would still open as a picture, with its lower part missing.
#include <QString>

class QPixmap;

class PngFile
{
public:
    // False, with the system's reason, when the file could not be written;
    // nothing is left behind then.
    static bool save(const QPixmap &picture, const QString &path, QString *why = nullptr);
};
