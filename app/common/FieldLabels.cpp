/*
 * Builds the fixed caption lists of the Labels and User Labels pages once per run, each kept in a
 * function-local static that every later call returns by reference. It also maps stored user-field
 * type codes to positions in the type list. Column names come from literal tables, except the user
 * fields, whose names userFieldColumn pads to two digits. captionLength reads a caption column's
 * size from the schema, and scrollToShow works out a scroll value in fixed steps; neither touches
 * the lists.
 */
#include "app/common/FieldLabels.h"

#include "platform/data/Value.h"
#include "platform/schema/SchemaDefinition.h"

#include <QStringList>
#include <algorithm>

const QList<FieldLabel> &labelsPageFields()
{
    // The lambda runs only on the first call, and its list lives for the rest of the run.
    static const QList<FieldLabel> fields = [] {
        const QList<QPair<QString, QString>> documents = {{"Document", "Document"},
                                                          {"Document Number", "DocumentNumber"},
                                                          {"Document Title", "DocumentTitle"},
                                                          {"Document Notes", "DocumentNotes"},
                                                          {"Department", "DocUser1"},
                                                          {"Category", "DocUser2"},
                                                          {"Reference", "DocUser3"},
                                                          {"Keywords", "DocUser4"},
                                                          {"Security Level", "Secured"},
                                                          {"Owner", "Owner"},
                                                          {"Approver", "Approver"}};
        const QList<QPair<QString, QString>> manuals = {
            {"Manual", "Manual"},     {"Manual Name", "ManualName"}, {"Department", "ManUser1"},
            {"Category", "ManUser2"}, {"Reference", "ManUser3"},     {"Keywords", "ManUser4"},
            {"Notes", "ManUserMemo"}};
        const QList<QPair<QString, QString>> revisions = {
            {"Revision", "Revision"},
            {"Change Description", "ChangeDescription"},
            {"Requested By", "RevUser1"},
            {"Reference", "RevUser2"},
            {"Revision Level", "RevisionLevel"},
            {"Date Effective", "EffectiveDate"},
            {"Location", "Location"}};
        // Documents below index 8 are shown. Of the entries after index 6, only 7 ("Keywords") is
        // shown, while 8 to 10 ("Security Level", "Owner", "Approver") are not.
        constexpr int shownDocuments = 8;
        QList<FieldLabel> list;
        // Indexes 0 to 6 interleave the three tables and are bounded by the manual list's seven
        // entries. Revisions also has seven, so every lookup stays in range.
        for (int i = 0; i < int(manuals.size()); ++i) {
            list.append({LabelTable::Document, i, documents[i].first, documents[i].second});
            list.append({LabelTable::Manual, i, manuals[i].first, manuals[i].second});
            list.append({LabelTable::Revision, i, revisions[i].first, revisions[i].second});
        }
        // The remaining document entries, 7 to 10, follow on their own.
        for (int i = int(manuals.size()); i < int(documents.size()); ++i)
            list.append({LabelTable::Document, i, documents[i].first, documents[i].second,
                         i < shownDocuments});
        return list;
    }();
    return fields;
}

const QList<FieldLabel> &userLabelsPageFields()
{
    static const QList<FieldLabel> fields = [] {
        QList<FieldLabel> list;
        // Twelve user fields: n = 0 gives "User Field 1" and the column "User00".
        for (int n = 0; n < 12; ++n)
            list.append({LabelTable::User, n, QStringLiteral("User Field %1").arg(n + 1),
                         userFieldColumn(n)});
        const QList<QPair<QString, QString>> builtIn = {{"User Name", "UserName"},
                                                        {"Alias", "Alias"},
                                                        {"Title", "Title"},
                                                        {"Password", "Password"},
                                                        {"E-Mail", "Email"}};
        for (const auto &[name, column] : builtIn)
            list.append({LabelTable::User, int(list.size()), name, column});
        return list;
    }();
    return fields;
}

int firstMissingLabel(const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i) {
        // A blank-only text counts as missing: {"Title", "  "} gives 1.
        if (texts[i].trimmed().isEmpty())
            return i;
    }
    return -1;
}

const QList<UserFieldTypeName> &userFieldTypes()
{
    static const QList<UserFieldTypeName> types = {{uftText, "Text"},
                                                   {uftValidated, "Validated Text"},
                                                   {uftNumber, "Number"},
                                                   {uftDate, "Date"}};
    return types;
}

int userFieldTypeIndex(const QVariant &storedCode)
{
    if (isNull(storedCode) || isEmpty(storedCode))
        return -1;
    bool ok = false;
    const int code = storedCode.toInt(&ok);
    // Codes 1 to 4 map to positions 0 to 3, so a stored 3 gives 2 ("Number"). A non-numeric text
    // fails toInt and gives -1, as do 0 and 5.
    return ok && code >= uftText && code <= uftDate ? code - uftText : -1;
}

QString userFieldColumn(int n, const QString &prefix)
{
    // Width 2 in base 10, padded with '0': n = 7 gives "User07", or "TypeUser07" with that prefix.
    // A number of three or more digits is not cut.
    return prefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

int captionLength(LabelTable table, const QString &column)
{
    // Indexed by the enum's value, so these names must stay in the order Document, Manual,
    // Revision, User.
    static const QString tables[] = {
        QStringLiteral("DocumentConfig"), QStringLiteral("ManualConfig"),
        QStringLiteral("RevisionConfig"), QStringLiteral("UserConfig")};
    return SchemaDefinition::table(tables[int(table)])->field(column)->size;
}

int scrollToShow(int value, int maximum, int viewport, int top, int bottom, int step)
{
    // Moves up in whole steps, stopping at 0. With value 5000, top 2500 and step 1000, it passes
    // 4000 and 3000 and stops at 2000, so the top may end up to a step inside the viewport.
    while (top < value && value > 0)
        value = value < step ? 0 : value - step;
    // Runs after the upward move, so when the band is taller than the viewport its bottom wins.
    while (bottom > value + viewport && value < maximum)
        value = std::min(value + step, maximum);
    return value;
}
