#pragma once

#include <QString>
#include <QVariant>

/// One item of a list handed to the windows: a key (an identifier as text) and the value
/// shown for it.
struct KeyValueItem
{
    QString cKey;
    QVariant vValue;
};
