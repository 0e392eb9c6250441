#pragma once

#include <QByteArray>
#include <QImage>

/// A picture as the PNG file that the outputs which embed pictures write.
QByteArray pngOf(const QImage &picture);
