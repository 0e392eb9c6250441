#include "platform/ui/OpenFileDialog.h"

#include "platform/ui/MessageService.h"
#include "tests/support/OtherAccount.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

/// Records the messages shown and answers OK.
class RecordedMessages : public MessageService
{
public:
    MsgAnswer show(const Message &message, QWidget *) override
    {
        texts << message.text;
        return MsgAnswer::OK;
    }
    void beep() override {}

    QStringList texts;
};

/// Types `path` into the chooser's name box and presses Open; what the chooser then shows and
/// holds, as "<open or closed> | <messages> | <file chosen>".
QString choose(const QString &folder, const QString &path)
{
    RecordedMessages messages;
    OpenFileDialog dialog(messages, nullptr, {}, folder, "Tessivo Database (*.tdb)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    dialog.findChild<QLineEdit *>("fileNameEdit")->setText(path);
    dialog.accept();
    return QString("%1 | %2 | %3")
        .arg(dialog.isVisible() ? "open" : "closed", messages.texts.join(" / "),
             dialog.result() == QDialog::Accepted ? dialog.selectedFiles().join(", ") : "");
}

// A file typed in a folder the account may not enter is there for all it can tell: the chooser
// names the folder that refuses the account and stays open, where it would call the file not
// found. A file the account may read is chosen as ever.
TEST(OpenFileDialog, AFolderThatRefusesTheAccountIsNamed)
{
    SKIP_UNLESS_OTHER_ACCOUNTS();
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("locked/deeper") && root.mkpath("open"));
    ASSERT_EQ(::chmod(QFile::encodeName(root.filePath("locked")).constData(), 0700), 0);
    for (const char *name : {"locked/deeper/Plant.tdb", "open/Plant.tdb"}) {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString locked = root.filePath("locked");
    const QString hidden = root.filePath("locked/deeper/Plant.tdb");
    const QString readable = root.filePath("open/Plant.tdb");

    const OtherAccount::Outcome outcome = OtherAccount(61401, 61401).run([&] {
        return QStringList{OpenFileDialog::refusingFolder(hidden),
                           OpenFileDialog::refusingFolder(readable), choose(dir.path(), hidden),
                           choose(dir.path(), readable)}
            .join("\n");
    });
    ASSERT_TRUE(outcome.succeeded()) << outcome.text.toStdString();
    EXPECT_EQ(outcome.text,
              QStringList({locked, "",
                           "open | Cannot open \"" + hidden + "\": its folder \"" + locked +
                               "\" does not let your account in. Ask the "
                               "administrator to give your account access to the "
                               "folder, or choose a file in another folder. | ",
                           "closed |  | " + readable})
                  .join("\n"));
}

} // namespace
