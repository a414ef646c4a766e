/*
 * Encodes the picture as PNG in memory, then hands all the bytes to SafeFile in one write, giving
 * a reason through why when either step fails.
 */
#include "pngfile.h"

#include "safefile.h"

#include <QBuffer>
#include <QPixmap>

bool PngFile::save(const QPixmap &picture, const QString &path, QString *why)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding finishes before SafeFile is constructed, so a picture that cannot be encoded
    // returns here without touching the file at path.
    if (!picture.save(&buffer, "PNG")) {
        if (why)
            *why = QStringLiteral("the picture could not be encoded");
        return false;
    }
    SafeFile file(path);
    if (file.write(bytes))
        return true;
    if (why)
        *why = file.errorString();
    return false;
}
