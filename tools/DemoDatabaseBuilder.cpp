/*
 * Builds a demonstration database file from a JSON description. build creates and opens a new
 * database as the demo user, then fills it in one transaction, step by step: company settings,
 * workgroups, user fields, users, documents with their revision history and drafts, manuals,
 * releases, personal lists, queries, keywords and reports. The maps m_workgroups, m_users,
 * m_documents and m_userFields turn the names the description uses into the ids the data server
 * gave, so each step can resolve what an earlier step made, and the order of steps in build must
 * be kept. A name the description uses but never defined, or a malformed value, raises a DataError
 * through badDescription.
 */
#include "tools/DemoDatabaseBuilder.h"

#include "app/reports/ReportFiles.h"
#include "dataserver/clsDocumentQuery.h"
#include "dataserver/clsManualQuery.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "dbadmin/vuvIVUDataBase.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/QueryStore.h"
#include "outside/redoda/WorkgroupList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/runtime/Runtime.h"

#include <QDir>
#include <QJsonArray>

namespace {

// Named as the source of every DataError this builder raises for a bad description.
const QString source = QStringLiteral("DemoDatabaseBuilder");

// Never returns, so a caller can test a failed lookup and go on using the found value without an
// else branch.
[[noreturn]] void badDescription(const QString &what)
{
    throw DataError(EngineError::InvalidArgument, source, what);
}

/// The numbers of ranges such as "1-5,10,130-131", each between 1 and `highest`.
QList<int> rightNumbers(const QString &ranges, int highest)
{
    // A part without a dash has one bound, read as both first and last: "1-5,10,130-131" gives 1
    // to 5, 10, 130 and 131; empty parts between commas are skipped.
    QList<int> numbers;
    for (const QString &part : ranges.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList bounds = part.split(QLatin1Char('-'));
        const int first = bounds.first().trimmed().toInt();
        const int last = bounds.last().trimmed().toInt();
        // A bound that is not a number reads as 0 and fails the first test; a reversed range such
        // as "5-3" or a bound past `highest` also throws.
        if (first < 1 || last > highest || first > last)
            badDescription(QStringLiteral("Bad rights range: ") + part);
        for (int right = first; right <= last; ++right)
            numbers.append(right);
    }
    return numbers;
}

/// A rights string of 255 characters from ranges such as "1-5,10,130-131".
QString accessString(const QString &ranges)
{
    // Right n sets character n-1: "1-3,5" gives "11101" followed by 250 zeros.
    QString access(255, QLatin1Char('0'));
    for (const int right : rightNumbers(ranges, int(access.size())))
        access[right - 1] = QLatin1Char('1');
    return access;
}

/// The type code of a user field by the word the description uses for it.
int userFieldType(const QString &word)
{
    // Codes as stored for the type of a user field; any other word throws.
    static const QHash<QString, int> codes = {{QStringLiteral("text"), 1},
                                              {QStringLiteral("validated"), 2},
                                              {QStringLiteral("number"), 3},
                                              {QStringLiteral("date"), 4}};
    const auto found = codes.find(word);
    if (found == codes.end())
        badDescription(QStringLiteral("Unknown user field type: ") + word);
    return *found;
}

/// Adds `value` to `list` unless it is empty or there already.
void addOnce(QStringList &list, const QString &value)
{
    // Keeps the order of first appearance, so keyword lists are added in the order the description
    // names the values.
    if (!value.isEmpty() && !list.contains(value))
        list.append(value);
}

/// A date of the description ("yyyy-MM-dd") as the short date text the data server takes.
QString shortDate(const QJsonValue &value)
{
    // A missing value or one not in ISO form gives an invalid date and throws instead of storing
    // an empty date.
    const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
    if (!date.isValid())
        badDescription(QStringLiteral("Bad date: ") + value.toString());
    return rt::shortDateText(date.startOfDay());
}

// Values are the status codes the revision data takes; draftStatus maps the description's words to
// them.
enum RevisionStatus { BeingRevised = 2, AwaitingApproval = 3, Approved = 4, Rejected = 5 };

/// Revision status codes by the words the description uses for them.
int draftStatus(const QString &word)
{
    static const QHash<QString, int> codes = {
        {QStringLiteral("being revised"), BeingRevised},
        {QStringLiteral("awaiting approval"), AwaitingApproval},
        {QStringLiteral("approved"), Approved},
        {QStringLiteral("rejected"), Rejected}};
    const auto found = codes.find(word);
    if (found == codes.end())
        badDescription(QStringLiteral("Unknown revision status: ") + word);
    return *found;
}

} // namespace

DemoDatabaseBuilder::DemoDatabaseBuilder(QJsonObject description, QString reportingFolder)
    : m_description(std::move(description)), m_reportingFolder(std::move(reportingFolder))
{
}

DemoDatabaseBuilder::~DemoDatabaseBuilder() = default;

void DemoDatabaseBuilder::build(const QString &path)
{
    // The file is made with the demo user as a super user with an empty password, so the login
    // just after can pass an empty password.
    vuvIVUDataBase().NewDatabase(path, demoUser(), QString(), true);
    m_session = std::make_unique<vuvIVU>();
    m_session->Login(demoUser(), QString(), Connection::connectionString(path));
    // The demo user is not added through addUser, so its id is recorded here for
    // userId(demoUser()) to find it.
    m_users.insert(demoUser(), m_session->DataServer()->Profile()->UserID());
    // One transaction for the whole file: the members' own transactions nest in it.
    Transaction transaction(database());
    addCompany();
    addWorkgroups();
    addUserFields();
    addUsers();
    addDocuments();
    addManuals();
    addReleases();
    addPersonalLists();
    addQueries();
    shareStandardQueries();
    addKeywords();
    addReports();
    // After the commit the session is closed and dropped; database() must not be called once build
    // returns.
    transaction.commit();
    m_session->CloseSession();
    m_session.reset();
}

void DemoDatabaseBuilder::addReports()
{
    // Recorded as a new database records the report files beside it; the program finds these
    // files in its own Reporting folder.
    RecordReportFiles(*m_session->DataServer(), m_reportingFolder);
}

// Valid only while build holds a session.
Connection &DemoDatabaseBuilder::database() const
{
    return *m_session->DataServer()->Connection()->database();
}

void DemoDatabaseBuilder::addCompany()
{
    DataConfig &config = *m_session->DataServer()->Config();
    config.setValue(QStringLiteral("CompanyName"), m_description.value("company").toString());
    // A new database grants owners nothing; the demo's owners may look after their documents.
    const QString ownerRights = m_description.value("ownerRights").toString();
    // Rights are numbered from 1 up to the length of the stored OwnerRights label; each one is
    // granted by its own call.
    for (const int right : rightNumbers(ownerRights, int(config.Label("OwnerRights").size())))
        m_session->SetOwnerAccess(qint16(right), true);
    // Writes the company name and owner rights set above.
    config.Update();
}

void DemoDatabaseBuilder::addWorkgroups()
{
    for (const QJsonValue &group : m_description.value("workgroups").toArray()) {
        const QString name = group["name"].toString();
        // AddGroup returns the new group's id, kept under the group's name for users and queries
        // to refer to.
        m_workgroups.insert(name, m_session->DataServer()->Groups()->AddGroup(
                                      name, accessString(group["rights"].toString())));
    }
    // The super users' group is not created here; its id of -1 lets users and queries name it like
    // any other group.
    m_workgroups.insert(QStringLiteral("Super Users"), -1);
}

void DemoDatabaseBuilder::addUserFields()
{
    // User fields are set in the configuration of the main user's data server, not the session's
    // own.
    DataConfig &config = *m_session->MainUser()->DataServer()->Config();
    const QJsonArray fields = m_description.value("userFields").toArray();
    for (int n = 0; n < fields.size(); ++n) {
        // Columns are numbered from zero and padded to two digits: the first field is "User00",
        // the twelfth "User11".
        const QString column = QStringLiteral("User%1").arg(n, 2, 10, QLatin1Char('0'));
        const QString caption = fields.at(n)["caption"].toString();
        config.setValue(column, caption);
        config.setValue(QStringLiteral("Type") + column,
                        userFieldType(fields.at(n)["type"].toString()));
        // Kept by caption, since users in the description name their field values by caption.
        m_userFields.insert(caption, column);
    }
    config.Update();
}

// Every user, the demo user included, gets the same options, written directly to the profiles
// table by id.
void DemoDatabaseBuilder::setUserOptions(const QString &userId)
{
    // The profile of another user than the one logged in has no member of its own.
    database().execute(QStringLiteral("UPDATE ZADProfiles SET UserOptions = ? WHERE UserID = ?"),
                       {m_description.value("userOptions").toString(), userId});
}

void DemoDatabaseBuilder::addUsers()
{
    vuvIvuUser &users = *m_session->User();
    for (const QJsonValue &user : m_description.value("users").toArray()) {
        // addUser records the new user's id, so userId below finds it.
        addUser(user.toObject());
        const QString id = userId(user["name"].toString());
        QMap<QString, QString> values;
        const QJsonObject fields = user["fields"].toObject();
        for (auto field = fields.begin(); field != fields.end(); ++field) {
            const auto column = m_userFields.find(field.key());
            if (column == m_userFields.end())
                badDescription(QStringLiteral("Unknown user field: ") + field.key());
            // Captions become column names; a caption not among the user fields throws.
            values.insert(*column, field.value().toString());
        }
        if (!values.isEmpty())
            users.SaveUserFields(*users.Record(id), id, values);
        setUserOptions(id);
    }
}

void DemoDatabaseBuilder::addUser(const QJsonObject &user)
{
    vuvIvuUser &users = *m_session->User();
    const QString name = user["name"].toString();
    const QString alias = user["alias"].toString();
    const QString title = user["title"].toString();
    const QString email = user["email"].toString();
    // The demo user already exists, so only its details are saved; it takes no workgroup from the
    // description.
    if (name == demoUser()) {
        // Made with the file, as a super user; it keeps its empty password.
        users.SaveUser(*users.Record(userId(name)), userId(name), name, alias, QString(), title,
                       email);
        return;
    }
    // Looked up before the user is added, so an unknown workgroup leaves no new user behind.
    const auto group = m_workgroups.find(user["workgroup"].toString());
    if (group == m_workgroups.end())
        badDescription(QStringLiteral("Unknown workgroup: ") + user["workgroup"].toString());
    // An empty selection of users receives the new row.
    const QString id =
        users.NewUser(*users.Record(QString()), name, alias, QString(), title, email, QString());
    // The workgroup id is passed as text; a super user gets "-1".
    users.ChangeWorkGroup(id, QString::number(*group));
    // Recorded so documents, releases and lists can name this user.
    m_users.insert(name, id);
}

QString DemoDatabaseBuilder::userId(const QString &name) const
{
    // Throws for a name not yet added, so a user must come before any document or list that names
    // it.
    const auto found = m_users.find(name);
    if (found == m_users.end())
        badDescription(QStringLiteral("Unknown user: ") + name);
    return *found;
}

QString DemoDatabaseBuilder::documentId(const QString &number) const
{
    // Throws for a number not yet added, so manuals and releases can name only documents listed
    // before them.
    const auto found = m_documents.find(number);
    if (found == m_documents.end())
        badDescription(QStringLiteral("Unknown document: ") + number);
    return *found;
}

// A value that is not an array gives an empty list.
QStringList DemoDatabaseBuilder::names(const QJsonValue &list)
{
    QStringList result;
    for (const QJsonValue &name : list.toArray())
        result.append(name.toString());
    return result;
}

void DemoDatabaseBuilder::addDocuments()
{
    for (const QJsonValue &document : m_description.value("documents").toArray())
        addDocument(document.toObject());
}

void DemoDatabaseBuilder::addDocument(const QJsonObject &document)
{
    const QString number = document["number"].toString();
    const QStringList owners = names(document["owners"]);
    // A document is controlled unless the description says otherwise.
    const bool controlled = document.value("controlled").toBool(true);
    // The first revision's level, and its date for a controlled document, go into the new
    // document's own record.
    const QJsonObject first = document["revisions"].toArray().first().toObject();
    // No location: the documents of the demo have no files.
    const QString id = m_session->Document()->Add(
        userId(owners.first()), document["title"].toString(), number,
        document["department"].toString(), document["category"].toString(), QString(), QString(),
        document["notes"].toString(), 0, QString(), first["level"].toString(),
        controlled ? shortDate(first["date"]) : QString(), controlled, controlled,
        document["secured"].toBool());
    m_documents.insert(number, id);

    // Every owner is related, the first one too, though it was already given as the responsible
    // user.
    for (const QString &owner : owners)
        m_session->OwnsRelation(id, userId(owner));
    for (const QString &approver : names(document["approvers"]))
        m_session->ApprovesRelation(id, userId(approver));
    // An uncontrolled document gets no revision history and no draft.
    if (controlled) {
        addRevisions(id, document);
        addDraft(id, document);
    }
}

void DemoDatabaseBuilder::addRevisions(const QString &documentId, const QJsonObject &document)
{
    vuvIVURevision &revisions = *m_session->Revision();
    const QString responsible = userId(names(document["owners"]).first());
    const QJsonArray history = document["revisions"].toArray();
    for (int i = 0; i < history.size(); ++i) {
        const QJsonObject revision = history.at(i).toObject();
        const QString level = revision["level"].toString();
        const QString date = shortDate(revision["date"]);
        const QString change = revision["change"].toString();
        qint32 id = 0;
        if (i == 0) {
            // The first revision came with the document.
            id = m_session->Document()->Value(documentId, "CurrentRevID").toInt();
        } else {
            // Each later one went through approval and was set current.
            id = revisions.Add(documentId, level, QString(), QString(), change, QString(), false,
                               responsible);
            // All approvers approve in turn, with nobody notified, before the revision is set
            // current.
            route(id, names(document["approvers"]).size(), false);
            // Approved in the days before it took effect.
            dateApprovals(id,
                          QDate::fromString(revision["date"].toString(), Qt::ISODate).addDays(-1));
            const auto rs = revisions.GetRevRS(id);
            std::shared_ptr<Recordset> documents;
            revisions.SetAsCurrentRevision(*rs, documents, false);
        }
        // Setting current dates the revision today; the history keeps its own dates.
        revisions.SaveData(id, level, QString(), QString(), change, QString(), date);
        // Each revision in turn sets the effective date, so the last revision in the list leaves
        // its date on the document.
        m_session->Document()->SetValue(
            documentId, "EffectiveDate",
            QDate::fromString(revision["date"].toString(), Qt::ISODate));
    }
}

void DemoDatabaseBuilder::route(qint32 revisionId, int approvals, bool notify)
{
    vuvIVURevision &revisions = *m_session->Revision();
    {
        const auto rs = revisions.GetRevRS(revisionId);
        // Routing notifies only when no approval follows; otherwise route leaves the notice to the
        // last approval.
        revisions.RouteForApproval(*rs, notify && approvals == 0);
        rs->Update();
    }
    // Pat Sample, a super user, approves for each approver in turn; only the last step may
    // tell the next approver.
    const QString acting = userId(demoUser());
    for (int i = 0; i < approvals; ++i) {
        const auto rs = revisions.GetRevRS(revisionId);
        const auto list = revisions.GetRevApprovalList(revisionId);
        // Step i takes the approver on row i of the approval list, read afresh with the revision
        // each time.
        list->Move(i);
        const QString approver = list->value("UserID").toString();
        // With 2 approvals and notify set, the first approval tells nobody and the second tells
        // the next in line.
        revisions.ApproveRevision(*rs, acting, approver, *list, notify && i == approvals - 1);
        rs->Update();
    }
}

void DemoDatabaseBuilder::dateApprovals(qint32 revisionId, const QDate &lastDay)
{
    const auto list = m_session->Revision()->GetRevApprovalList(revisionId);
    const int approvals = list->RecordCount();
    for (int i = 0; i < approvals; ++i, list->MoveNext()) {
        // Approvals end on lastDay, one a day: with 3 approvals, rows 0, 1 and 2 get lastDay-2,
        // lastDay-1 and lastDay.
        list->setValue(QStringLiteral("DateApproved"), lastDay.addDays(i - approvals + 1));
        list->Update();
    }
    list->Close();
}

void DemoDatabaseBuilder::addDraft(const QString &documentId, const QJsonObject &document)
{
    const QJsonObject draft = document["draft"].toObject();
    // A document without a draft keeps only its history.
    if (draft.isEmpty())
        return;
    // Read before anything is added, so an unknown status leaves no revision behind.
    const int status = draftStatus(draft["status"].toString());
    // The responsible user defaults to the document's first owner.
    const QString responsible = draft.contains("responsible")
                                    ? userId(draft["responsible"].toString())
                                    : userId(names(document["owners"]).first());
    vuvIVURevision &revisions = *m_session->Revision();
    const qint32 revisionId =
        revisions.Add(documentId, draft["level"].toString(), QString(), QString(),
                      draft["change"].toString(), QString(), false, responsible);
    const QStringList approvers = names(document["approvers"]);
    switch (status) {
    case BeingRevised:
        break;
    case AwaitingApproval:
        // The given number of approvers have approved and the next one is notified; with no number
        // given, the routing itself notifies.
        route(revisionId, draft["approvals"].toInt(), true);
        break;
    case Approved:
        // Every approver has approved, with nobody notified.
        route(revisionId, int(approvers.size()), false);
        break;
    case Rejected: {
        // The first approver rejects it; its responsible user is told.
        route(revisionId, 0, false);
        const auto rs = revisions.GetRevRS(revisionId);
        const auto list = revisions.GetRevApprovalList(revisionId);
        revisions.RejectRevision(*rs, userId(demoUser()), list->value("UserID").toString(), *list,
                                 true);
        rs->Update();
        break;
    }
    }
}

void DemoDatabaseBuilder::addManuals()
{
    vuvIVUManual &manuals = *m_session->Manual();
    for (const QJsonValue &value : m_description.value("manuals").toArray()) {
        const QJsonObject manual = value.toObject();
        const QString id =
            manuals.Add(manual["name"].toString(), manual["department"].toString(),
                        manual["category"].toString(), QString(), QString(), QString());
        const QStringList contents = names(manual["documents"]);
        for (int place = 0; place < contents.size(); ++place) {
            const QString document = documentId(contents.at(place));
            m_session->DocumentManualRelation(id, document);
            // Places in a manual count from 1, in the order the description lists its documents.
            manuals.RepositionContents(id, document, qint16(place + 1));
        }
        for (const QJsonValue &copy : manual["copies"].toArray()) {
            const QString holder = userId(copy["holder"].toString());
            // Hard copies are numbered; an entry on a personal list has the number "-1".
            if (copy["hardCopy"].toBool())
                manuals.ReleaseNextCopy(id, holder);
            else
                m_session->ManualUserRelation(id, holder, false, QStringLiteral("-1"), false);
        }
    }
}

void DemoDatabaseBuilder::addRelease(const QString &number, const QString &holder, bool hardCopy)
{
    QString document = documentId(number);
    qint32 releaseId = 0;
    // The release id the call fills in is not kept.
    m_session->DocumentUserRelation(document, userId(holder), hardCopy, false, releaseId);
}

void DemoDatabaseBuilder::addReleases()
{
    for (const QJsonValue &release : m_description.value("releases").toArray()) {
        addRelease(release["document"].toString(), release["holder"].toString(),
                   release["hardCopy"].toBool());
    }
}

void DemoDatabaseBuilder::addPersonalLists()
{
    const QJsonObject lists = m_description.value("personalLists").toObject();
    for (auto list = lists.begin(); list != lists.end(); ++list) {
        // Each personal list is keyed by its holder's name; its entries are releases without a
        // hard copy.
        for (const QString &number : names(list.value()))
            addRelease(number, list.key(), false);
    }
}

void DemoDatabaseBuilder::addQueries()
{
    const QJsonObject queries = m_description.value("queries").toObject();
    vuvIvuDocument &documents = *m_session->Document();
    for (const QJsonValue &value : queries["documents"].toArray()) {
        const auto query = documents.AddQuery();
        setCriteria(*query, value.toObject());
        // The query is saved before it is renamed, so it has the id RenameQuery takes.
        documents.SaveQuery(*query);
        documents.DataServer()->Query()->RenameQuery(query->clsquery_ID(),
                                                     value["name"].toString());
    }
    QueryStore &manualQueries = *m_session->Manual()->DataServer()->Query();
    for (const QJsonValue &value : queries["manuals"].toArray()) {
        // NewQuery makes a row under the given name; its criteria are loaded into a manual query,
        // changed and written back to the same row.
        const auto row = manualQueries.GetQuery(manualQueries.NewQuery(value["name"].toString()));
        clsManualQuery query;
        query.clsquery_LoadQuery(*row);
        setCriteria(query, value.toObject());
        query.clsquery_SaveQuery(*row);
        row->Close();
    }
}

void DemoDatabaseBuilder::setCriteria(clsQuery &query, const QJsonObject &stored) const
{
    const QJsonObject criteria = stored["criteria"].toObject();
    // Criteria keys are passed as they stand, with their JSON values turned into variants.
    for (auto criterion = criteria.begin(); criterion != criteria.end(); ++criterion)
        query.clsquery_SetQueryValue(criterion.key(), criterion.value().toVariant());
    // A query is offered to the workgroup it names, or else to everybody.
    const QString workgroup = stored["workgroup"].toString();
    if (workgroup.isEmpty()) {
        query.clsquery_SetQueryValue(QStringLiteral("AvailableTo"), qint16(1));
        return;
    }
    const auto group = m_workgroups.find(workgroup);
    if (group == m_workgroups.end())
        badDescription(QStringLiteral("Unknown workgroup: ") + workgroup);
    // Offered to one group: AvailableTo 2 with that group's id, -1 for the super users.
    query.clsquery_SetQueryValue(QStringLiteral("AvailableTo"), qint16(2));
    query.clsquery_SetQueryValue(QStringLiteral("GroupID"), *group);
}

// The standard queries a new database holds are found by their names and offered to everybody, as
// AvailableTo 1.
void DemoDatabaseBuilder::shareStandardQueries()
{
    const auto queryId = [this](const char *table, const char *name) {
        return database()
            .scalar(QStringLiteral("SELECT QueryID FROM %1 WHERE QueryName = ?")
                        .arg(QLatin1String(table)),
                    {QLatin1String(name)})
            .toInt();
    };
    vuvIvuDocument &documents = *m_session->Document();
    const auto allDocuments = documents.GetQuery(queryId("DocumentQuerys", "All Documents"));
    allDocuments->clsquery_SetQueryValue(QStringLiteral("AvailableTo"), qint16(1));
    documents.SaveQuery(*allDocuments);
    vuvIVUManual &manuals = *m_session->Manual();
    const auto allManuals = manuals.GetQuery(queryId("ManualQuerys", "All Manuals"));
    allManuals->clsquery_SetQueryValue(QStringLiteral("AvailableTo"), qint16(1));
    manuals.SaveQuery(*allManuals);
}

void DemoDatabaseBuilder::addKeywords()
{
    // Every value the demo gives a validated field is in its list, as if typed and added.
    QMap<QString, QStringList> lists;
    for (const QJsonValue &document : m_description.value("documents").toArray()) {
        // Departments go to the list of DocUser1 and categories to DocUser2; manuals fill ManUser1
        // and ManUser2 the same way. Empty values are skipped.
        addOnce(lists[QStringLiteral("DocUser1")], document["department"].toString());
        addOnce(lists[QStringLiteral("DocUser2")], document["category"].toString());
    }
    for (const QJsonValue &manual : m_description.value("manuals").toArray()) {
        addOnce(lists[QStringLiteral("ManUser1")], manual["department"].toString());
        addOnce(lists[QStringLiteral("ManUser2")], manual["category"].toString());
    }
    KeywordList &keywords = *m_session->DataServer()->Keyword();
    for (auto list = lists.begin(); list != lists.end(); ++list) {
        for (const QString &keyword : std::as_const(list.value()))
            keywords.AddKeyword(list.key(), keyword);
    }

    QMap<QString, QStringList> userLists;
    for (const QJsonValue &user : m_description.value("users").toArray()) {
        const QJsonObject fields = user["fields"].toObject();
        for (auto field = fields.begin(); field != fields.end(); ++field)
            addOnce(userLists[m_userFields.value(field.key())], field.value().toString());
    }
    // User field keywords go to the main user's keyword lists, beside the user fields set in
    // addUserFields.
    KeywordList &userKeywords = *m_session->MainUser()->DataServer()->Keyword();
    for (auto list = userLists.begin(); list != userLists.end(); ++list) {
        for (const QString &keyword : std::as_const(list.value()))
            userKeywords.AddKeyword(list.key(), keyword);
    }
}
