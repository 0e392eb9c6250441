/*
 * Tests LoadFormFromRecord and SaveFormToRecord, which copy values between a recordset's current
 * row and the controls named in a FieldBindings list. The fixture inserts one document into a
 * TestDatabase and builds line edits, a plain-text edit, a date edit and two combo boxes bound to
 * its fields. The tests cover a round trip through Null and empty text, fields that cannot be
 * shown, and a refused save that leaves neither a stored change nor a pending edit.
 */
#include "app/common/FormBinding.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/NullableDateEdit.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

/// A document row and a window whose controls show its fields.
class FormBindings : public ::testing::Test
{
protected:
    FormBindings()
    {
        // The row has a two-line note, a date at midnight, CurrentRevID 3 and a department that is
        // in the list. DocumentNumber is not inserted, so it is Null.
        db.execute("INSERT INTO Documents (DocumentID, DocumentTitle, DocumentNotes, "
                   "EffectiveDate, CurrentRevID, DocUser1) VALUES (?, ?, ?, ?, ?, ?)",
                   {"D1", "Quality Manual", "First line\nSecond line",
                    QDateTime(QDate(2026, 1, 5), QTime(0, 0)), 3, "Quality"});
        date->setObjectName("userDate");
        revision->setObjectName("comboOperator");
        // Items 0 to 4 put each revision number at the list index equal to it.
        revision->addItems({"0", "1", "2", "3", "4"});
        // The editable combo is bound by its text, so a value outside the list can be shown and
        // stored.
        department->setEditable(true);
        department->addItems({"Quality", "Production"});
    }

    // Each call opens a new recordset, so it reads what the database now holds.
    std::shared_ptr<Recordset> document()
    {
        return connection->openRecordset("SELECT * FROM Documents WHERE DocumentID = 'D1'");
    }

    TestDatabase db;
    std::shared_ptr<Connection> connection = Connection::open(db.path());
    QWidget window;
    QLineEdit *title = new QLineEdit(&window);
    QLineEdit *number = new QLineEdit(&window);
    QPlainTextEdit *notes = new QPlainTextEdit(&window);
    NullableDateEdit *date = new NullableDateEdit(&window);
    QComboBox *revision = new QComboBox(&window);
    QComboBox *department = new QComboBox(&window);
    const FieldBindings bindings = {{title, "DocumentTitle"},   {number, "DocumentNumber"},
                                    {notes, "DocumentNotes"},   {date, "EffectiveDate"},
                                    {revision, "CurrentRevID"}, {department, "DocUser1"}};
};

} // namespace

TEST_F(FormBindings, RoundTripWithNullAndEmptyText)
{
    auto rs = document();
    LoadFormFromRecord(bindings, *rs);
    EXPECT_EQ(title->text(), "Quality Manual");
    EXPECT_EQ(number->text(), ""); // Null
    EXPECT_EQ(notes->toPlainText(), "First line\nSecond line");
    // 2026-01-05 is shown month first as 01/05/2026.
    EXPECT_EQ(date->text(), "01/05/2026");
    EXPECT_EQ(revision->currentIndex(), 3);
    EXPECT_EQ(department->currentText(), "Quality");

    title->clear();
    number->setText("QP-1");
    // Read month first as 9 March, this is stored as 2026-03-09 00:00:00.
    date->setText("3/9/2026");
    revision->setCurrentIndex(1);
    department->setEditText("Purchasing");
    SaveFormToRecord(bindings, *rs);
    // Saving ends the edit it started.
    EXPECT_FALSE(rs->isEditing());
    EXPECT_TRUE(isNull(db.scalar("SELECT DocumentTitle FROM Documents"))); // "" is stored as Null
    EXPECT_EQ(db.scalar("SELECT DocumentNumber FROM Documents"), QVariant("QP-1"));
    EXPECT_EQ(db.scalar("SELECT EffectiveDate FROM Documents"), QVariant("2026-03-09 00:00:00"));
    // The combo's index 1 is stored as the number 1.
    EXPECT_EQ(db.scalar("SELECT CurrentRevID FROM Documents"), QVariant(1));
    EXPECT_EQ(db.scalar("SELECT DocUser1 FROM Documents"), QVariant("Purchasing"));

    // Reloading overwrites anything changed only on screen.
    title->setText("changed on screen only");
    LoadFormFromRecord(bindings, *document());
    EXPECT_EQ(title->text(), "");
    EXPECT_EQ(date->text(), "03/09/2026");
    EXPECT_EQ(department->currentText(), "Purchasing");
}

TEST_F(FormBindings, FieldsThatCannotBeShownLeaveTheirControls)
{
    db.execute("UPDATE Documents SET CurrentRevID = NULL");
    auto *extra = new QLineEdit("kept", &window);
    revision->setCurrentIndex(2);
    FieldBindings withUnknown = bindings;
    withUnknown.prepend({extra, "NoSuchField"});
    // The unknown field is skipped without an error, and the Null CurrentRevID leaves the combo at
    // the index set before.
    LoadFormFromRecord(withUnknown, *document());
    EXPECT_EQ(extra->text(), "kept");
    EXPECT_EQ(revision->currentIndex(), 2); // Null leaves the list index
    EXPECT_EQ(title->text(), "Quality Manual");
}

TEST_F(FormBindings, ARefusedStoreSavesNothing)
{
    const struct
    {
        QLineEdit *control;
        QString text;
        qint32 error;
    } refusals[] = {
        {number, QString(51, 'x'), EngineError::FieldTooSmall}, // refused by the store
        {date, "not a date", EngineError::TypeMismatch},        // refused by the field
    };
    // Each pass changes the title and then gives one bad value. The save throws a DataError with
    // the given number, the title stays stored as before, and the edit is cancelled so that
    // MoveNext writes nothing. Reloading resets the controls for the next pass.
    for (const auto &refusal : refusals) {
        auto rs = document();
        LoadFormFromRecord(bindings, *rs);
        title->setText("New title");
        refusal.control->setText(refusal.text);
        try {
            SaveFormToRecord(bindings, *rs);
            ADD_FAILURE() << "stored " << refusal.text.toStdString();
        } catch (const DataError &error) {
            EXPECT_EQ(error.number(), refusal.error);
        }
        EXPECT_FALSE(rs->isEditing());
        EXPECT_EQ(db.scalar("SELECT DocumentTitle FROM Documents"), QVariant("Quality Manual"));
        rs->MoveNext(); // nothing is left to be stored by a move
        EXPECT_EQ(db.scalar("SELECT DocumentTitle FROM Documents"), QVariant("Quality Manual"));
        LoadFormFromRecord(bindings, *document());
    }
}
