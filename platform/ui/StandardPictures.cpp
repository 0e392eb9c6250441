#include "platform/ui/StandardPictures.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

namespace {

/// The pictures made so far. A child of the application, so they go with it rather than
/// outliving it in a static.
class PictureCache : public QObject
{
public:
    using QObject::QObject;
    QHash<int, QIcon> pictures;
};

} // namespace

QIcon standardPicture(QStyle::StandardPixmap which)
{
    static QPointer<PictureCache> cache;
    if (!cache)
        cache = new PictureCache(qApp);
    auto found = cache->pictures.constFind(which);
    if (found == cache->pictures.cend())
        found = cache->pictures.insert(which, QApplication::style()->standardIcon(which));
    return *found;
}
