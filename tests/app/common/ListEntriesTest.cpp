#include "app/common/ListEntries.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(ListEntries, KeepTheirLetterWhateverTheDatabaseNamesThings)
{
    const struct
    {
        QString caption, expected;
    } cases[] = {
        {documentListCaption("Document"), "&Document List"},
        {manualListCaption("Manual"), "&Manual List"},
        {manualListCaption("Binder"), "&Binder List"},               // no M: its first free letter
        {documentListCaption("Procedure"), "Proce&dure List"},       // the D inside the word
        {manualListCaption("Handbook M&&E"), "Handbook &M&&E List"}, // a word's start first
        {manualListCaption("Unit"), "U&nit List"},                   // U is the user list's
        {documentListCaption("D&&&&&&"), "&D&&&&&& List"},
        {listEntryCaption("&&", QLatin1Char('M')), "&&"}, // nothing to mark
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.caption, c.expected);
}
