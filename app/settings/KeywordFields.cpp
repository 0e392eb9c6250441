/*
 * Builds the field lists of the keyword pages from DatabaseSettings. It gives the four fixed
 * document and manual fields, each with its caption, and picks among the users' twelve own fields
 * either by type or by caption.
 */
#include "app/settings/KeywordFields.h"

#include "app/settings/DatabaseSettings.h"

namespace {

constexpr int userFields = 12;

} // namespace

QList<KeywordField> documentKeywordFields(const DatabaseSettings &settings)
{
    QList<KeywordField> fields;
    for (const QString &field : {QStringLiteral("DocUser1"), QStringLiteral("DocUser2")})
        fields.append(
            {QStringLiteral("Doc- ") + settings.caption(LabelTable::Document, field), field});
    for (const QString &field : {QStringLiteral("ManUser1"), QStringLiteral("ManUser2")})
        fields.append(
            {QStringLiteral("Man- ") + settings.caption(LabelTable::Manual, field), field});
    return fields;
}

QStringList userKeywordCaptions(const DatabaseSettings &settings)
{
    QStringList captions;
    for (int n = 0; n < userFields; ++n) {
        // A type that is not a number reads as 0. Two validated fields that share a caption put
        // that caption in the list twice.
        if (settings.userFieldType(n).toInt() == uftValidated)
            captions << settings.caption(LabelTable::User, userFieldColumn(n));
    }
    return captions;
}

QStringList userFieldsCaptioned(const DatabaseSettings &settings, const QString &caption)
{
    QStringList fields;
    for (int n = 0; n < userFields; ++n) {
        const QString column = userFieldColumn(n);
        // The match is exact and case-sensitive, so Dept does not match dept.
        if (settings.caption(LabelTable::User, column) == caption)
            fields << column;
    }
    return fields;
}
