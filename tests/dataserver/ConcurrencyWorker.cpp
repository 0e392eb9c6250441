// One of several processes that work on one database file at once, for the concurrency test.
//     concurrency_worker <database> <worker number> <milliseconds> <changes> <log file>
// Logged in as the super user "Admin", it adds documents, saves them, releases copies of them
// and takes revisions of them through routing to current, in turn, until the time is up and it
// has made at least the given number of changes; so a slow machine lengthens the run rather than
// thinning it.
// Every change the data server reports as done is written to the log, flushed, before the
// next one starts:
//     document <DocumentID>
//     title <DocumentID> <title>
//     release <ReleaseID>
//     current <DocumentID> <RevisionID>
//     busy                      (a change refused because the file stayed locked)
// Any other error ends the worker with exit code 1 and the error on standard error.

#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

class Worker
{
public:
    Worker(const QString &database, QString name, QFile &log) : m_name(std::move(name)), m_log(&log)
    {
        m_session.Login(QStringLiteral("Admin"), QString(),
                        QStringLiteral("Provider=Tessivo.SQLite;Data Source=") + database);
    }

    /// Runs the next change of the round; false when it had nothing to work on yet.
    bool step(int n)
    {
        if (n % 4 == 0) {
            addDocument(n);
            return true;
        }
        if (m_documents.isEmpty())
            return false;
        switch (n % 4) {
        case 1:
            save(n);
            break;
        case 2:
            release();
            break;
        default:
            revise(n);
        }
        return true;
    }

    void busy() { write(QStringLiteral("busy")); }

private:
    void write(const QString &line) { m_log << line << Qt::endl; }

    void addDocument(int n)
    {
        const QString id = m_session.Document()->Add(
            QStringLiteral("User1"), m_name + QStringLiteral(" document ") + QString::number(n),
            m_name + u'-' + QString::number(n), {}, {}, {}, {}, {}, 0, {}, QStringLiteral("A"),
            QStringLiteral("3/4/2024"), true, true);
        m_documents.append(id);
        write(QStringLiteral("document ") + id);
    }

    const QString &someDocument(int n) const { return m_documents.at(n % m_documents.size()); }

    void save(int n)
    {
        const QString &id = someDocument(n);
        const QString title = m_name + QStringLiteral(" saved ") + QString::number(n);
        m_session.Document()->SaveData(id, title, m_name + u'-' + QString::number(n), {}, {}, {},
                                       {}, {}, false, true, {});
        write(QStringLiteral("title ") + id + u' ' + title);
    }

    void release()
    {
        QString id = m_documents.last();
        qint32 releaseId = 0;
        m_session.DocumentUserRelation(id, QStringLiteral("User2"), true, false, releaseId);
        write(QStringLiteral("release ") + QString::number(releaseId));
    }

    /// A new revision of one of the worker's documents, routed, approved by its one approver
    /// and set current. Each call of the data server stores its own change.
    void revise(int n)
    {
        const QString &id = someDocument(n);
        vuvIVURevision &revisions = *m_session.Revision();
        const qint32 revision =
            revisions.Add(id, QString::number(n), {}, {}, {}, {}, false, QStringLiteral("User1"));
        if (m_approved.contains(id) == false) {
            m_session.ApprovesRelation(id, QStringLiteral("User2"));
            m_approved.append(id);
        }
        const auto rs = revisions.GetRevRS(revision);
        revisions.RouteForApproval(*rs, true);
        rs->Update();
        const auto list = revisions.GetRevApprovalList(revision);
        revisions.ApproveRevision(*rs, QStringLiteral("User1"), QStringLiteral("User2"), *list,
                                  true);
        rs->Update();
        std::shared_ptr<Recordset> documents;
        revisions.SetAsCurrentRevision(*rs, documents, true);
        write(QStringLiteral("current ") + id + u' ' + QString::number(revision));
    }

    vuvIVU m_session;
    QString m_name;
    QTextStream m_log;
    QStringList m_documents;
    QStringList m_approved;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: concurrency_worker <database> <n> <ms> <changes> <log>\n");
        return 2;
    }
    QFile log(args.at(5));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Text))
        return 2;
    try {
        Worker worker(args.at(1), QStringLiteral("w") + args.at(2), log);
        const QDeadlineTimer deadline(args.at(3).toInt());
        const int leastChanges = args.at(4).toInt();
        int changes = 0;
        for (int n = 0; !deadline.hasExpired() || changes < leastChanges; ++n) {
            try {
                if (worker.step(n))
                    ++changes;
            } catch (const DataError &error) {
                if (error.number() != EngineError::Locked)
                    throw;
                worker.busy();
            }
        }
    } catch (const DataError &error) {
        std::fprintf(stderr, "worker %s: error %d from %s: %s\n", qPrintable(args.at(2)),
                     error.number(), qPrintable(error.source()), qPrintable(error.description()));
        return 1;
    }
    return 0;
}
