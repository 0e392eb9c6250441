#include "dataserver/vuvIVURevision.h"

#include "dataserver/Module1.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"

#include <QFileInfo>
#include <QtDebug>

namespace {

constexpr qint32 fileNotFoundError = 55666;

/// A revision or release number given as text: a whole number, else a type mismatch (the
/// text never reaches the SQL).
qint32 wholeNumber(const QString &text, const QString &source)
{
    bool ok = false;
    const qint32 number = text.trimmed().toInt(&ok);
    if (!ok)
        throw DataError(EngineError::TypeMismatch, source, QStringLiteral("Type mismatch"));
    return number;
}

/// A date text for a date field: Null when empty, otherwise the text for the data layer to
/// convert.
QVariant dateValue(const QString &text)
{
    return text.isEmpty() ? nullValue() : QVariant(text);
}

} // namespace

vuvIVURevision::vuvIVURevision() : RecordObject("RevisionConfig", "") {}

std::shared_ptr<Recordset> vuvIVURevision::open(const QString &sql, const QVariantList &params)
{
    return connection().OpenRecordset(sql, params);
}

Connection &vuvIVURevision::database() const
{
    return *connection().database();
}

DataConnection &vuvIVURevision::connection() const
{
    return connectionOf(*DataServer(), QStringLiteral("vuvIVURevision"));
}

qint32 vuvIVURevision::Add(const QString &DocumentID, const QString &RevisionLevel,
                           const QString &user1, const QString &user2,
                           const QString &ChangeDescription, const QString &location, bool current,
                           const QString &responsibleid, const QString &dateEffective)
{
    // The new row is known by the counter it gets when it is begun, so it is written whole in
    // one insert and never looked for again.
    const auto rs = open(QStringLiteral("SELECT * FROM Revisions WHERE RevisionID = -1"));
    rs->AddNew();
    try {
        SetFieldValue(*rs, QStringLiteral("RevisionLevel"), RevisionLevel);
        SetFieldValue(*rs, QStringLiteral("RevUser1"), user1);
        SetFieldValue(*rs, QStringLiteral("RevUser2"), user2);
        SetFieldValue(*rs, QStringLiteral("ChangeDescription"), ChangeDescription);
        SetFieldValue(*rs, QStringLiteral("Location"), location);
        SetFieldValue(*rs, QStringLiteral("DocumentID"), DocumentID);
        SetFieldValue(*rs, QStringLiteral("ResponsibleID"), responsibleid);
        rs->setValue(QStringLiteral("EffectiveDate"), dateValue(dateEffective));
        rs->setValue(QStringLiteral("RoutingStatus"), 0);
        rs->setValue(QStringLiteral("RevisionStatus"), current ? 1 : 2);
        const qint32 revisionId = rs->value(QStringLiteral("RevisionID")).toInt();
        rs->Update();
        rs->Close();
        return revisionId;
    } catch (...) {
        rs->CancelUpdate();
        throw;
    }
}

void vuvIVURevision::SaveData(qint32 RevisionID, const QString &RevisionLevel, const QString &user1,
                              const QString &user2, const QString &ChangeDescription,
                              const QString &location, const QString &EffectiveDate)
{
    // The exact path must be a file: no pattern matching, no directories.
    if (!location.trimmed().isEmpty() && !QFileInfo(location).isFile())
        throw DataError(fileNotFoundError, QStringLiteral("Revision.SaveData"),
                        QStringLiteral("No File Found at present location.  To save this "
                                       "revision data a valide file location is required."));

    const auto rs =
        open(QStringLiteral("SELECT * FROM Revisions WHERE RevisionID = ?"), {RevisionID});
    if (rs->RecordCount() > 0) {
        try {
            rs->setValue(QStringLiteral("EffectiveDate"), dateValue(EffectiveDate));
            SetFieldValue(*rs, QStringLiteral("RevisionLevel"), RevisionLevel);
            // A current revision always carries a date.
            if (rs->value(QStringLiteral("RevisionStatus")).toInt() == 1 &&
                isNull(rs->value(QStringLiteral("EffectiveDate"))))
                rs->setValue(QStringLiteral("EffectiveDate"), rt::now().date());
            SetFieldValue(*rs, QStringLiteral("RevUser1"), user1);
            SetFieldValue(*rs, QStringLiteral("RevUser2"), user2);
            SetFieldValue(*rs, QStringLiteral("ChangeDescription"), ChangeDescription);
            SetFieldValue(*rs, QStringLiteral("Location"), location);
            rs->Update();
        } catch (...) {
            rs->CancelUpdate();
            throw;
        }
    }
    rs->Close();
}

bool vuvIVURevision::LoadRevisionData(qint32 RevisionID, QString &DocumentID, qint16 &RoutingStatus,
                                      qint16 &RevisionStatus, QString &RevisionLevel,
                                      QString &user1, QString &user2, QString &EffectiveDate,
                                      QString &ChangeDescription, QString &location,
                                      QString &statusstring, std::shared_ptr<Recordset> &approvals)
{
    const auto rs = GetRevRS(RevisionID);
    if (rs->RecordCount() == 0) {
        rs->Close();
        return false;
    }
    DocumentID = fieldText(rs->value(QStringLiteral("DocumentID")));
    RevisionLevel = fieldText(rs->value(QStringLiteral("RevisionLevel")));
    user1 = fieldText(rs->value(QStringLiteral("RevUser1")));
    user2 = fieldText(rs->value(QStringLiteral("RevUser2")));
    EffectiveDate = fieldDateText(rs->value(QStringLiteral("EffectiveDate")));
    ChangeDescription = fieldText(rs->value(QStringLiteral("ChangeDescription")));
    location = fieldText(rs->value(QStringLiteral("Location")));
    approvals = GetRevApprovalList(RevisionID);
    RoutingStatus = qint16(rs->value(QStringLiteral("RoutingStatus")).toInt());
    RevisionStatus = qint16(rs->value(QStringLiteral("RevisionStatus")).toInt());

    switch (RevisionStatus) {
    case 0:
        statusstring = QStringLiteral("Out of date revision");
        break;
    case 1:
        statusstring = QStringLiteral("Current Revision");
        break;
    case 2:
        statusstring = QStringLiteral("Being Revised by ") +
                       userName(fieldText(rs->value(QStringLiteral("ResponsibleID"))));
        break;
    case 3: {
        const QString approver = approverAt(*approvals, RoutingStatus);
        statusstring = approvals->RecordCount() > 0
                           ? QStringLiteral("Awaiting Approval from ") + approver
                           : QStringLiteral("Awaiting Approval");
        break;
    }
    case 4:
        statusstring = QStringLiteral("Approved");
        break;
    case 5:
        statusstring = QStringLiteral("Rejected");
        break;
    default:
        break;
    }
    rs->Close();
    return true;
}

QString vuvIVURevision::RevStatusDescription(Recordset &rs)
{
    switch (rs.value(QStringLiteral("RevisionStatus")).toInt()) {
    case 0:
        return QStringLiteral("Out of date ") +
               DataServer()->Config()->Label(QStringLiteral("revision"));
    case 1:
        return QStringLiteral("Current ") +
               DataServer()->Config()->Label(QStringLiteral("Revision"));
    case 2:
        return QStringLiteral("Being Revised by ") +
               userName(fieldText(rs.value(QStringLiteral("Responsibleid"))));
    case 3: {
        const auto list = approvals(rs.value(QStringLiteral("RevisionID")).toInt());
        const QString approver =
            approverAt(*list, rs.value(QStringLiteral("RoutingStatus")).toInt());
        const bool hasApprovers = list->RecordCount() > 0;
        list->Close();
        return hasApprovers ? QStringLiteral("Awaiting Approval from ") + approver
                            : QStringLiteral("Awaiting Approval");
    }
    case 4:
        return QStringLiteral("Approved");
    case 5:
        return QStringLiteral("Rejected");
    default:
        return {};
    }
}

QString vuvIVURevision::approverAt(Recordset &list, int routingStatus) const
{
    if (list.RecordCount() == 0)
        return {};
    list.MoveFirst();
    list.Move(routingStatus - 1);
    return userName(fieldText(list.value(QStringLiteral("UserID"))));
}

QString vuvIVURevision::userName(const QString &userId) const
{
    // From the user set itself, so that a user without a settings row still has a name.
    return oZAD->MainUser()->UserField(userId, QStringLiteral("UserName"));
}

std::shared_ptr<Recordset> vuvIVURevision::GetRevRS(qint32 RevID)
{
    return open(QStringLiteral("SELECT * FROM Revisions WHERE RevisionID = ?"), {RevID});
}

std::shared_ptr<Recordset> vuvIVURevision::GetRevApprovalList(qint32 id)
{
    return open(QStringLiteral("SELECT * FROM ApprovalRouting WHERE RevID = ? ORDER BY ListOrder"),
                {id});
}

std::shared_ptr<Recordset> vuvIVURevision::approvals(qint32 RevisionID)
{
    return GetRevApprovalList(RevisionID);
}

QVariant vuvIVURevision::GetRevFileName(const QString &RevisionID)
{
    const auto rs = open(QStringLiteral("SELECT Location FROM Revisions WHERE RevisionID = ?"),
                         {wholeNumber(RevisionID, QStringLiteral("GetRevFileName"))});
    QVariant result;
    if (rs->RecordCount() > 0)
        result = fieldText(rs->value(QStringLiteral("Location")));
    rs->Close();
    return result;
}

bool vuvIVURevision::DeleteRevision(qint32 id)
{
    try {
        Transaction transaction(database());
        // The revision in force for a document stays: deleting it would leave the document
        // pointing at nothing.
        const QVariant current = database().scalar(
            QStringLiteral("SELECT 1 FROM Revisions WHERE RevisionID = ? AND RevisionStatus = 1 "
                           "UNION SELECT 1 FROM Documents WHERE CurrentRevID = ?"),
            {id, id});
        if (!isEmpty(current))
            return false;
        connection().Execute(QStringLiteral("DELETE FROM ApprovalRouting WHERE RevID = ?"), {id});
        connection().Execute(QStringLiteral("DELETE FROM Revisions WHERE RevisionID = ?"), {id});
        transaction.commit();
        return true;
    } catch (const DataError &error) {
        // The member reports failure by its result; the cause goes to the log.
        qWarning().noquote() << "DeleteRevision" << id << "failed:" << error.description();
        return false;
    }
}

bool vuvIVURevision::SetUsersRevisionTo(const QString &ReleaseID, const QString &RevisionID)
{
    const QString source = QStringLiteral("SetUsersRevisionTo");
    connection().Execute(QStringLiteral("UPDATE Personals SET RevisionID = ? WHERE ReleaseID = ?"),
                         {wholeNumber(RevisionID, source), wholeNumber(ReleaseID, source)});
    return false;
}
