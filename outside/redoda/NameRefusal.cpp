/*
 * Builds the refusal text for a name that another record already holds.
 */
#include "outside/redoda/NameRefusal.h"

QString nameTakenText(const QString &what, const QString &name, const QString &holder)
{
    return QStringLiteral("\"%1\" cannot be used: the %2 \"%3\" already has this name (letter "
                          "case aside). Please choose another name.")
        .arg(name, what, holder);
}
