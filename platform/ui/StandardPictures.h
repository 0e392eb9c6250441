#pragma once

#include <QIcon>
#include <QStyle>

/// The application style's standard picture `which`, made once per application and shared
/// by every window after that. The style decodes its picture files anew on each request, which
/// made the pictures a large part of opening a window.
QIcon standardPicture(QStyle::StandardPixmap which);
