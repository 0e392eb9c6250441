#pragma once

#include <QStringList>
#include <algorithm>

/// Names in the general order (GeneralOrder.h): letters with accents among their base letters,
/// the accent deciding between names the same but for it. No two are the same but for their
/// case, so each may name a user or a group.
inline const QStringList generalOrderNames = {
    "Änne",      "Arbeitsanweisung", "cote",          "Coté",      "côte",     "Côté",
    "Françoise", "Jürgen",           "Mueller",       "Muller",    "Müller",   "Ölwechsel",
    "Ömer",      "Procédure",        "Prüfanweisung", "Übersicht", "Zeichnung"};

/// The names in an order that is no sorted one.
inline QStringList shuffledGeneralOrderNames()
{
    QStringList names = generalOrderNames;
    for (qsizetype i = 0; i + 1 < names.size(); i += 2)
        names.swapItemsAt(i, i + 1);
    std::reverse(names.begin(), names.end());
    return names;
}
