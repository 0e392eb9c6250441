/*
 * Converts a repair's result to a JSON object and back, so that a maintenance note can keep it and
 * a later run can read it again. toJson() writes each scalar member under its own name, writes
 * each lost table as an object with its table, held and kept values, and lifts the lostRecords
 * lists to top-level keys. fromJson() reads the same keys back. The optional counts go through
 * count() and countOf(), so an unknown count comes back unknown instead of as zero.
 */
#include "dbadmin/vuvIVUDataBase.h"

#include <QJsonArray>

// The repair's result as its note keeps it; the names are those of the members.

namespace {

QJsonArray toArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

QStringList toList(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &each : value.toArray())
        list << each.toString();
    return list;
}

// An unknown count is written as JSON null, so a reader can tell it apart from a count of 0.
QJsonValue count(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

// Only a number gives a count. Null, a missing key or any other type gives nullopt: {"users": 4}
// reads as 4, while {"users": null} or no "users" key reads as unknown.
std::optional<qint64> countOf(const QJsonValue &value)
{
    return value.isDouble() ? std::optional<qint64>(value.toInteger()) : std::nullopt;
}

} // namespace

QJsonObject vuvIVUDataBase::RepairResult::toJson() const
{
    QJsonArray tables;
    for (const LostRows &rows : lost)
        tables.append(
            QJsonObject{{"table", rows.table}, {"held", count(rows.held)}, {"kept", rows.kept}});
    return {
        {"backup", backup},
        {"documents", documents},
        {"revisions", revisions},
        {"manuals", manuals},
        {"users", count(users)},
        {"lost", tables},
        {"usersWithoutWorkgroup", toArray(usersWithoutWorkgroup)},
        {"lostDocuments", toArray(lostRecords.documents)},
        {"lostRevisions", toArray(lostRecords.revisions)},
        {"documentsWithoutCurrentRevision", lostRecords.documentsWithoutCurrentRevision},
        {"lostUsers", toArray(lostRecords.users)},
        {"lostManuals", toArray(lostRecords.manuals)},
        {"settled", toArray(lostRecords.settled)},
    };
}

vuvIVUDataBase::RepairResult vuvIVUDataBase::RepairResult::fromJson(const QJsonObject &json)
{
    RepairResult result;
    result.backup = json["backup"].toString();
    // Unlike the optional counts, a missing or non-numeric key reads as 0 here.
    result.documents = json["documents"].toInteger();
    result.revisions = json["revisions"].toInteger();
    result.manuals = json["manuals"].toInteger();
    result.users = countOf(json["users"]);
    for (const QJsonValue &each : json["lost"].toArray()) {
        const QJsonObject rows = each.toObject();
        result.lost.append(
            {rows["table"].toString(), countOf(rows["held"]), rows["kept"].toInteger()});
    }
    result.usersWithoutWorkgroup = toList(json["usersWithoutWorkgroup"]);
    result.lostRecords.documents = toList(json["lostDocuments"]);
    result.lostRecords.revisions = toList(json["lostRevisions"]);
    result.lostRecords.documentsWithoutCurrentRevision =
        json["documentsWithoutCurrentRevision"].toInteger();
    result.lostRecords.users = toList(json["lostUsers"]);
    result.lostRecords.manuals = toList(json["lostManuals"]);
    result.lostRecords.settled = toList(json["settled"]);
    return result;
}
