#include "vuvIVUDataBase.h"

#include "dbadmin/SchemaSql.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"
#include "platform/security/PasswordHash.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

const QString source = QStringLiteral("NewDatabase");

/// The file-system error "Path/File access error".
constexpr qint32 PathFileAccessError = 75;

DataError databaseExists(const QString &name)
{
    return DataError(EngineError::DatabaseExists, source,
                     QStringLiteral("Database '%1' already exists.").arg(name));
}

/// A name beside `name` for the file while it is being built. The random part keeps two
/// creations in one folder apart and never meets a file left by an interrupted one.
QString buildingNameBeside(const QString &name)
{
    return QStringLiteral("%1.%2.new")
        .arg(name)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

/// Moves the finished file to `name`, never over a file that appeared there meanwhile.
void moveIntoPlace(const QString &building, const QString &name)
{
    QFile file(building);
    if (file.rename(name))
        return;
    if (QFileInfo::exists(name))
        throw databaseExists(name);
    throw DataError(PathFileAccessError, source,
                    QStringLiteral("Could not move the new database to '%1': %2")
                        .arg(name, file.errorString()));
}

/// Removes what building a file left beside it: the lock file, and on failure the
/// unfinished file with its journal. This runs on the way out of a failure, so a file
/// that cannot be removed does not hide the error being reported.
void removeBuildFiles(const QString &building, bool unfinished)
{
    QFile::remove(DatabaseLock::lockPath(building));
    if (unfinished) {
        QFile::remove(building + QLatin1String("-journal"));
        QFile::remove(building);
    }
}

} // namespace

void vuvIVUDataBase::NewDatabase(const QString &name, const QString &username,
                                 const QString &password, bool bIncludeDefaultData)
{
    if (QFileInfo::exists(name))
        throw databaseExists(name);

    const QString building = buildingNameBeside(name);
    try {
        {
            const std::shared_ptr<Connection> db = Connection::create(building);
            Transaction transaction(*db);
            createTables(*db);
            if (bIncludeDefaultData)
                writeDefaultRows(*db, username, password);
            transaction.commit();
        }
        moveIntoPlace(building, name);
    } catch (...) {
        removeBuildFiles(building, true);
        throw;
    }
    removeBuildFiles(building, false);
}

void vuvIVUDataBase::createTables(Connection &db)
{
    for (const QString &statement : SchemaSql::createStatements())
        db.execute(statement);
}

void vuvIVUDataBase::writeDefaultRows(Connection &db, const QString &username,
                                      const QString &password)
{
    const QString dbid = QLatin1String("ZAD") + rt::formatStamp(rt::now());

    db.execute(QStringLiteral("Insert Into Userconfig(DBID,DatasetName,Version,UserName,Alias,"
                              "Title,Password,Email) Values(?,'Tessivo','1.003.006','Name',"
                              "'Alias','Title','Password','E-mail')"),
               {dbid});
    db.execute(QStringLiteral(
        "Insert Into RevisionConfig(Revision,RevisionLevel,RevisionLevelType,EffectiveDate,"
        "EffectiveDateType,RevUser1,RevUser1Type,RevUser2,RevUser2Type,ChangeDescription,"
        "ChangeDescriptionType,Location,LocationType) Values('Revision','Revision Level',0,"
        "'Effective Date',2,'Requested By',0,'Due',0,'Change Description',0,'Location',0)"));
    db.execute(QStringLiteral(
        "Insert Into ManualConfig(Manual,ManualName,ManualNameType,ManUser1,ManUser1Type,"
        "ManUser2,ManUser2Type,ManUser3,ManUser3Type,ManUser4,ManUser4Type,ManUserMemo,"
        "ManUserMemoType) Values('Manual','Manual Name',0,'Department',3,'Category',3,"
        "'Reference',0,'Keywords',0,'Notes',0)"));
    db.execute(QStringLiteral(
        "Insert into DocumentConfig(Document,DocumentNumber,DocumentNumberType,DocumentTitle,"
        "DocumentTitleType,DocUser1,DocUser1Type,DocUser2,DocUser2Type,DocUser3,DocUser3Type,"
        "DocUser4,DocUser4Type,DocumentNotes,DocumentNotesType,Secured,SecuredType,Owner,"
        "Approver) Values('Document','Document Number',0,'Document Title',0,'Department',3,"
        "'Category',3,'Reference',0,'Keywords',0,'Notes',0,'Secured',0,'Owner','Approver')"));
    db.execute(QStringLiteral("Insert into ZADConfig(DatabaseVersion,CompanyName,DBID,"
                              "ProgramOptions,ExternalActionSystem,UserDBLocation,Originator,"
                              "OriginatorID,OwnerRights) Values('02.01',null,?,'1111111111',"
                              "False,null,null,null,'0000000000000000000000000000000')"),
               {dbid});
    db.execute(
        QStringLiteral(
            "Insert into ActionConfig(DBID,DatasetName,Version,CompanyName,Action,ActionNumber,"
            "Originator,Assignee,Category,Priority,Reference,DateOpened,DateDue,DateCompleted,"
            "DateClosed,Subject,Description,Result,UseUserConnection,UserConnection,"
            "DetailReportID,EventLogging,ArchiveDeleted,Archive) Values(?,'Tessivo','1.003',"
            "null,'Action','Action Number','Originator','Assignee','Category','Priority',"
            "'Reference','Date Opened','Date Due','Date Completed','Date Closed','Subject',"
            "'Description','Result',false,null,0,0,0,Null)"),
        {dbid});
    db.execute(QStringLiteral("Insert into DocumentQuerys(QueryName, DocType, AvailableTo, "
                              "GroupID) Values('All Documents',2,2,-1)"));
    db.execute(QStringLiteral("Insert into ManualQuerys(QueryName, AvailableTo, GroupID) "
                              "Values('All Manuals',2,-1)"));
    db.execute(
        QStringLiteral("Insert into UserQueries(QueryName,AvailableTo) Values('All Users',1)"));

    // The name is stored as given; the table refuses an empty one and one over 50 characters.
    const QVariant storedPassword =
        password.isEmpty() ? nullValue() : QVariant(PasswordHash::hashPassword(password));
    db.execute(QStringLiteral("Insert Into Users(UserName,Password,UserID) Values(?,?,'User1')"),
               {username, storedPassword});
    db.execute(QStringLiteral("Insert Into ZADProfiles(UserID,GroupID,UserOptions) "
                              "Values('User1',-1,'1111110')"));
}
