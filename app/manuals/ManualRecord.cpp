#include "app/manuals/ManualRecord.h"

#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"

namespace {

QString text(const Recordset &rs, const char *field)
{
    return fieldText(rs.value(QLatin1String(field)));
}

} // namespace

std::optional<int> contentsDropPlace(int source, int target, int count)
{
    if (source < 0 || source >= count)
        return std::nullopt;
    int place = target < 0 || target >= count ? count - 1 : target;
    if (place > source && target >= 0 && target < count)
        --place; // the rows below the dragged one move up when it leaves
    if (place == source)
        return std::nullopt;
    return place;
}

QList<std::pair<QString, int>> contentsMoves(const QStringList &order, int source, int target)
{
    const int count = int(order.size());
    const std::optional<int> place = contentsDropPlace(source, target, count);
    if (!place)
        return {};
    const QString moved = order.at(source);
    if (*place < count - 1 || source == count - 1)
        return {{moved, target + 1}};
    // The data server only places a document before another: before the last one, then the
    // last one before it.
    return {{moved, count}, {order.last(), count - 1}};
}

ManualRecord::ManualRecord(vuvIVU &session) : m_session(session) {}

void ManualRecord::load(const QString &ManualID, const std::shared_ptr<Recordset> &rsManuals)
{
    ManualFields read;
    m_session.Manual()->LoadData(ManualID, read.ManualName, read.ManUser1, read.ManUser2,
                                 read.ManUser3, read.ManUser4, read.ManUserMemo, rsManuals);
    m_id = ManualID;
    m_fields = read;
    bChanged = false;
    TabLoaded.fill(false);
}

void ManualRecord::save(const ManualFields &edited, const std::shared_ptr<Recordset> &rsManuals)
{
    m_session.Manual()->SaveData(m_id, edited.ManualName, edited.ManUser1, edited.ManUser2,
                                 edited.ManUser3, edited.ManUser4, edited.ManUserMemo, rsManuals);
    m_fields = edited;
    bChanged = false;
}

QList<ListRow> ManualRecord::contents() const
{
    return ListRowsOf(*m_session.Manual()->Contents(m_id, false), [](Recordset &rs) {
        const QString id = text(rs, "DocumentID");
        return ListRow{QStringLiteral("D") + id,
                       text(rs, "DocumentTitle"),
                       id,
                       ManualImages::Document,
                       {text(rs, "DocumentNumber")}};
    });
}

QList<ListRow> ManualRecord::userRows(const std::shared_ptr<Recordset> &rs,
                                      const QString &column) const
{
    if (!rs)
        return {};
    const QHash<QString, QString> names = UserNames(m_session, *rs);
    return ListRowsOf(*rs, [&](Recordset &row) {
        const QString UserID = text(row, "UserID");
        ListRow shown{QStringLiteral("U") + UserID, names.value(UserID), UserID,
                      ManualImages::User};
        if (!column.isEmpty())
            shown.columns = {fieldText(row.value(column))};
        return shown;
    });
}

QList<ListRow> ManualRecord::copies() const
{
    return userRows(m_session.Manual()->Copies(m_id, false), QStringLiteral("CopyNumber"));
}

QList<ListRow> ManualRecord::listUsers() const
{
    return userRows(m_session.Manual()->Users(m_id, false), {});
}

std::optional<ListRow> ManualRecord::addDocument(const QString &DocumentID,
                                                 const QString &DocumentTitle)
{
    if (!m_session.Manual()->AddDocument(m_id, DocumentID))
        return std::nullopt;
    const QString number =
        fieldText(m_session.Document()->Value(DocumentID, QStringLiteral("DocumentNumber")));
    return ListRow{QStringLiteral("D") + DocumentID,
                   DocumentTitle,
                   DocumentID,
                   ManualImages::Document,
                   {number}};
}

std::optional<ListRow> ManualRecord::addUser(ManualAddMode mode, const QString &UserID,
                                             const QString &UserName)
{
    vuvIVUManual &manual = *m_session.Manual();
    ListRow row{QStringLiteral("U") + UserID, UserName, UserID, ManualImages::User};
    if (mode == ManualAddMode::ReleaseCopy) {
        const QString CopyNumber = manual.NextCopyNumber(m_id);
        if (!manual.ReleaseCopy(m_id, UserID, CopyNumber))
            return std::nullopt;
        row.columns = {CopyNumber};
        return row;
    }
    if (!manual.AddUser(m_id, UserID))
        return std::nullopt;
    return row;
}

bool ManualRecord::removeDocument(const QString &DocumentID)
{
    return m_session.Manual()->RemoveDocument(m_id, DocumentID);
}

bool ManualRecord::collectCopy(const QString &UserID, const QString &CopyNumber)
{
    return m_session.Manual()->CollectCopy(m_id, UserID, CopyNumber);
}

bool ManualRecord::removeUser(const QString &UserID)
{
    return m_session.Manual()->RemoveUser(m_id, UserID);
}

void ManualRecord::moveDocument(const QStringList &order, int source, int target)
{
    const auto moves = contentsMoves(order, source, target);
    if (moves.isEmpty())
        return;
    Transaction transaction(*m_session.DataServer()->Connection()->database());
    for (const auto &[DocumentID, place] : moves)
        m_session.Manual()->RepositionContents(m_id, DocumentID, qint16(place));
    transaction.commit();
}

std::optional<QString> ManualRecord::editCopyNumber(
    const QString &current,
    const std::function<QString(const QString &prompt, const QString &shown)> &ask)
{
    QString answer =
        ask(QStringLiteral("Please enter the copy number for this manual release."), current);
    const auto unchanged = [&] { return answer.isEmpty() || answer == current; };
    if (unchanged())
        return std::nullopt;
    vuvIVUManual &manual = *m_session.Manual();
    while (manual.DuplicateCopyNumber(m_id, answer)) {
        answer = ask(QStringLiteral("This copy number has already been released.  Please enter "
                                    "a new copy number"),
                     answer);
        if (unchanged())
            return std::nullopt;
    }
    manual.ChangeCopyNumber(m_id, current, answer);
    return answer;
}
