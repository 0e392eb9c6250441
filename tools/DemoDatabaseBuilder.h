#pragma once

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class clsQuery;
class Connection;
class vuvIVU;

/// Makes the demonstration database from the description of a small company (a JSON
/// document, resources/demo/TessivoDemo.json).
///
/// The file is created by Vantry with "Pat Sample" as its first user (a super user without a
/// password), and everything else is written through a session of the data server logged in
/// as Pat Sample: company name, the rights of document owners, workgroups with their rights,
/// user fields, users (without passwords) with the options a new user starts with, documents
/// with owners, approvers and revisions in every status, manuals with contents and numbered
/// copies, released copies, personal lists, stored queries that each workgroup can use, the
/// keyword lists of the validated fields (every value the demo uses), the notices that the
/// routing leaves for the approvers, and a report definition for each of the program's report
/// files. The documents have no file locations. Approvals carry the dates of their revisions,
/// so that the history reads in order.
///
/// Errors of the data server and of a description that does not fit (an unknown user or
/// document number, an unknown status) are thrown as DataError.
class DemoDatabaseBuilder
{
public:
    /// `reportingFolder` holds the program's report files (with its trailing separator).
    DemoDatabaseBuilder(QJsonObject description, QString reportingFolder);
    ~DemoDatabaseBuilder();
    DemoDatabaseBuilder(const DemoDatabaseBuilder &) = delete;
    DemoDatabaseBuilder &operator=(const DemoDatabaseBuilder &) = delete;

    /// The login name of the demonstration database.
    static QString demoUser() { return QStringLiteral("Pat Sample"); }

    /// Writes the database to `path`, which must not exist.
    void build(const QString &path);

private:
    Connection &database() const;
    void addCompany();
    void addWorkgroups();
    void addUserFields();
    void addUsers();
    void addUser(const QJsonObject &user);
    /// Writes the options of the description's "userOptions" into the profile of `userId`.
    void setUserOptions(const QString &userId);
    void addDocuments();
    void addDocument(const QJsonObject &document);
    void addRevisions(const QString &documentId, const QJsonObject &document);
    /// Routes the revision and approves it for its first `approvals` approvers, in order;
    /// with `notify` the approver whose turn it then is gets a notice.
    void route(qint32 revisionId, int approvals, bool notify);
    /// Dates the approvals of the revision one day apart, the last on `lastDay`.
    void dateApprovals(qint32 revisionId, const QDate &lastDay);
    void addDraft(const QString &documentId, const QJsonObject &document);
    void addManuals();
    void addRelease(const QString &number, const QString &holder, bool hardCopy);
    void addReleases();
    void addPersonalLists();
    void addQueries();
    /// Offers the database's own queries ("All Documents", "All Manuals") to everybody.
    void shareStandardQueries();
    void addKeywords();
    void addReports();
    void setCriteria(clsQuery &query, const QJsonObject &stored) const;
    static QStringList names(const QJsonValue &list);

    /// The `UserID` of a user of the description.
    QString userId(const QString &name) const;
    /// The `DocumentID` of a document number of the description.
    QString documentId(const QString &number) const;

    QJsonObject m_description;
    QString m_reportingFolder;
    std::unique_ptr<vuvIVU> m_session;
    QHash<QString, qint32> m_workgroups;
    QHash<QString, QString> m_users;
    QHash<QString, QString> m_documents;
    /// The columns ("User00" ..) of the description's user fields by their captions.
    QHash<QString, QString> m_userFields;
};
