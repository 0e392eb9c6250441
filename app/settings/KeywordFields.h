#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DatabaseSettings;

/// An entry of the Keywords page's field list: its text and the validated field it stands for.
struct KeywordField
{
    QString text;
    QString field;
};

/// The four validated fields of documents and manuals, in this order: "Doc- " and the caption
/// of `DocUser1`, of `DocUser2`, then "Man- " and the caption of `ManUser1`, of `ManUser2`.
QList<KeywordField> documentKeywordFields(const DatabaseSettings &settings);

/// The captions of the users' own fields of the type "Validated Text" (code 2), in field
/// order; an empty caption is listed as an empty text.
QStringList userKeywordCaptions(const DatabaseSettings &settings);

/// The users' own fields (`User00` .. `User11`) whose caption is exactly `caption`, in field
/// order: fields that share a caption share their keywords.
QStringList userFieldsCaptioned(const DatabaseSettings &settings, const QString &caption);
