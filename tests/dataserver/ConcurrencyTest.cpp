// Several processes work on one database file at once: documents added and saved, copies
// released, revisions routed and set current. Afterwards every change a process was told had
// succeeded is in the file, no process met an error other than the refusal of a locked file,
// and the file is sound.

#include "platform/data/Connection.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int workers = 4;
constexpr int workMs = 4000;
constexpr int leastChanges = 8; // each worker's, so that every kind of change is made twice

TEST(Concurrency, EveryReportedChangeIsInTheFile)
{
    TestDatabase db(QStringLiteral("shared.tdb"));
    ASSERT_EQ(db.addUser(QStringLiteral("Holder"), QString(), std::nullopt), "User2");

    std::vector<std::unique_ptr<QProcess>> processes;
    QStringList logs;
    for (int n = 0; n < workers; ++n) {
        logs << db.folder() + QStringLiteral("/worker%1.log").arg(n);
        auto &process = processes.emplace_back(std::make_unique<QProcess>());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(CONCURRENCY_WORKER),
                       {db.path(), QString::number(n), QString::number(workMs),
                        QString::number(leastChanges), logs.last()});
    }
    for (auto &process : processes) {
        ASSERT_TRUE(process->waitForFinished(workMs + 60000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }

    const auto file = Connection::open(db.path());
    const auto scalar = [&](const char *sql, const QVariantList &params) {
        return file->scalar(QString::fromLatin1(sql), params);
    };
    int changes = 0;
    for (const QString &path : std::as_const(logs)) {
        QFile log(path);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly | QIODevice::Text));
        QHash<QString, QString> titles;  // the last title each document was saved with
        QHash<QString, QString> current; // the last revision each document was given
        for (QTextStream in(&log); !in.atEnd();) {
            const QString line = in.readLine();
            const QStringList words = line.split(u' ');
            SCOPED_TRACE(line.toStdString());
            if (words.first() == QLatin1String("document")) {
                EXPECT_EQ(
                    scalar("SELECT count(*) FROM Documents WHERE DocumentID = ?", {words.at(1)}),
                    1);
            } else if (words.first() == QLatin1String("title")) {
                titles.insert(words.at(1), words.mid(2).join(u' '));
            } else if (words.first() == QLatin1String("release")) {
                EXPECT_EQ(scalar("SELECT count(*) FROM Personals WHERE ReleaseID = ?",
                                 {words.at(1).toInt()}),
                          1);
            } else if (words.first() == QLatin1String("current")) {
                current.insert(words.at(1), words.at(2));
            } else {
                EXPECT_EQ(words.first(), QLatin1String("busy"));
                continue;
            }
            ++changes;
        }
        for (auto title = titles.cbegin(); title != titles.cend(); ++title) {
            EXPECT_EQ(
                scalar("SELECT DocumentTitle FROM Documents WHERE DocumentID = ?", {title.key()}),
                title.value());
        }
        for (auto revision = current.cbegin(); revision != current.cend(); ++revision) {
            EXPECT_EQ(
                scalar("SELECT CurrentRevID FROM Documents WHERE DocumentID = ?", {revision.key()}),
                revision.value().toInt());
            EXPECT_EQ(scalar("SELECT RevisionStatus FROM Revisions WHERE RevisionID = ?",
                             {revision.value().toInt()}),
                      1);
        }
    }
    EXPECT_GE(changes, workers * leastChanges);
    EXPECT_EQ(file->scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

} // namespace
