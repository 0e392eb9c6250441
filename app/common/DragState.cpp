/*
 * Turns a drag state into MIME data and back: the kind selects a private MIME type, and the
 * identifier and name travel under it as a compact JSON object.
 */
#include "app/common/DragState.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <array>

namespace {

const std::array<const char *, 3> kindNames = {"document", "manual", "user"};

const QString idKey = QStringLiteral("id");
const QString nameKey = QStringLiteral("name");

} // namespace

QString DragState::mimeType(qint16 kind)
{
    if (kind < Document || kind > User)
        return {};
    // Kinds start at 1, so Document maps to kindNames[0], giving "application/x-tessivo-document".
    return QStringLiteral("application/x-tessivo-") + QLatin1String(kindNames[kind - 1]);
}

QMimeData *DragState::toMimeData() const
{
    const QString type = mimeType(nDragType);
    if (type.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(type, QJsonDocument(QJsonObject{{idKey, cDragID}, {nameKey, cDragName}})
                            .toJson(QJsonDocument::Compact));
    return data;
}

std::optional<DragState> DragState::fromMimeData(const QMimeData &data)
{
    // Only the first kind the data carries is read, in the order Document, Manual, User.
    for (qint16 kind = Document; kind <= User; ++kind) {
        if (!data.hasFormat(mimeType(kind)))
            continue;
        const QJsonDocument json = QJsonDocument::fromJson(data.data(mimeType(kind)));
        const QJsonObject object = json.object();
        // A missing or non-string field rejects the data rather than yielding empty strings.
        if (!object.value(idKey).isString() || !object.value(nameKey).isString())
            return std::nullopt;
        return DragState{kind, object.value(idKey).toString(), object.value(nameKey).toString()};
    }
    return std::nullopt;
}
