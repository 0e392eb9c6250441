/*
 * Encodes an image as PNG bytes in memory through a QBuffer. A failed encoding throws WriteFailed
 * instead of returning empty bytes.
 */
#include "platform/report/PngPicture.h"

#include "platform/report/ReportError.h"

#include <QBuffer>

QByteArray pngOf(const QImage &picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        throw ReportError::error(ReportError::WriteFailed,
                                 QStringLiteral("A picture of the report cannot be written."));
    return png;
}
