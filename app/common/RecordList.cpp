/*
 * Keeps a list window's stored query and sort order in step with the user's profile and with the
 * recordset shown. readProfile loads both and checks the sort order against the table before it
 * may reach SQL. setRows records which query and sort order produced the rows, so that
 * keepShownRows can restore them after a failed reload. The store methods write back through
 * remember, which skips read-only sessions, and find and deleteCurrent move within the shared
 * recordset.
 */
#include "app/common/RecordList.h"

#include "app/common/RecordLists.h"
#include "app/common/RecordsetSearch.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/SqlName.h"
#include "platform/data/Connection.h"
#include "platform/data/Criterion.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"

RecordList::RecordList(Setup setup, std::shared_ptr<LoginProfile> profile,
                       std::shared_ptr<Connection> database)
    : m_setup(std::move(setup)), m_profile(std::move(profile)), m_database(std::move(database))
{
}

void RecordList::readProfile()
{
    bool isNumber = false;
    // A missing or non-numeric value gives 0: "12" gives 12, while "abc" or "" gives 0.
    const qint32 queryId = m_profile->Setting(m_setup.queryIdSetting).toString().toInt(&isNumber);
    nQueryID = isNumber ? queryId : 0;
    // The sort order is the layout value's text after its first "||". A value without "||" gives
    // "", which fails isSortOrder, so the default is used.
    const QString sortOrder = GetKeyPart(fieldText(m_profile->Setting(m_setup.layoutSetting)));
    cSortOrder = isSortOrder(sortOrder) ? sortOrder : m_setup.defaultSort;
}

bool RecordList::isSortOrder(const QString &text) const
{
    const QStringList parts = text.split(QLatin1Char(','));
    // Empty parts are refused before the database is asked: "Title,,Date" and "Title," fail here,
    // and so does an empty text, which splits into one empty part.
    if (std::any_of(parts.begin(), parts.end(),
                    [](const QString &part) { return part.trimmed().isEmpty(); }))
        return false;
    try {
        // The result is not used here; only whether SqlName::sortOrder throws DataError decides.
        SqlName::sortOrder(*m_database, m_setup.table, text, QStringLiteral("RecordList"));
        return true;
    } catch (const DataError &) {
        return false; // not a sort order of the table: the caller uses its default
    }
}

std::optional<QString> RecordList::sortClause(const QStringList &fields, bool descending) const
{
    const QString direction = descending ? QStringLiteral("DESC") : QString();
    QStringList entries;
    for (const QString &field : fields) {
        // A field the rows do not know, or a list with no rows yet, counts as sortable.
        const int index = m_rows ? m_rows->indexOf(field) : -1;
        if (index >= 0 && m_rows->fieldInfo(index).type == FieldType::Memo)
            return std::nullopt;
        // Ascending entries keep a trailing blank: Title and Date ascending give "Title , Date ",
        // while descending gives "Title DESC, Date DESC".
        entries << field + QLatin1Char(' ') + direction;
    }
    return entries.join(QStringLiteral(", "));
}

QString RecordList::storedLayout() const
{
    return fieldText(m_profile->Setting(m_setup.layoutSetting));
}

void RecordList::storeLayout(const QString &layout) const
{
    remember(m_setup.layoutSetting, layout);
}

void RecordList::storeLayoutAndSort(const QString &layout) const
{
    // This gives a value such as "<layout>||Title DESC", the form that readProfile parses.
    remember(m_setup.layoutSetting, layout + QStringLiteral("||") + cSortOrder);
}

void RecordList::storeQuery() const
{
    remember(m_setup.queryIdSetting, nQueryID);
}

void RecordList::remember(const QString &setting, const QVariant &value) const
{
    // A session that may only read the database keeps what the list shows for its own life.
    if (!m_profile->ReadOnly())
        m_profile->setSetting(setting, value);
}

void RecordList::setRows(std::shared_ptr<Recordset> rows)
{
    m_rows = std::move(rows);
    m_rowsQuery = nQueryID;
    m_rowsSort = cSortOrder;
}

bool RecordList::keepShownRows()
{
    if (!m_rows)
        return false;
    nQueryID = m_rowsQuery;
    cSortOrder = m_rowsSort;
    return true;
}

bool RecordList::hasRows() const
{
    return m_rows && m_rows->RecordCount() > 0;
}

bool RecordList::onRow() const
{
    return hasRows() && !m_rows->Bof() && !m_rows->Eof();
}

bool RecordList::find(const Criterion &criterion, MessageService &messages)
{
    if (!hasRows())
        return false;
    if (SearchRecordset(*m_rows, criterion, Recordset::SearchDirection::Forward, messages))
        return true;
    m_rows->MoveFirst();
    return false;
}

bool RecordList::deleteCurrent(const std::function<void()> &deleteRelated)
{
    // commit is reached only when deleteRelated and Delete both return; an exception from either
    // leaves this scope without it.
    Transaction transaction(*m_database);
    deleteRelated();
    m_rows->Delete();
    transaction.commit();
    // With no rows left the recordset is not moved; otherwise the next row becomes current, or the
    // new last row when that move passes the end.
    if (m_rows->RecordCount() == 0)
        return false;
    m_rows->MoveNext();
    if (m_rows->Eof())
        m_rows->MoveLast();
    return true;
}

void RecordList::setCaller(QObject *caller, const QString &prompt)
{
    m_frmCalled = caller;
    m_prompt = prompt;
}
