#pragma once

#include "platform/report/ReportDefinition.h"
#include "platform/report/ReportPage.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QTextLayout>
#include <memory>

// How a report's texts are set: the layout measures them and every output draws them alike, so
// that all agree on where lines break.

/// The resolution, in dots per inch, at which the layout measures texts: pages drawn at it
/// break their texts into lines where the layout did.
constexpr double layoutResolution = 1200;
/// A paint device of the layout's resolution, on which texts measure as the layout measures
/// them.
QImage layoutDevice();

/// The font of an item in a report of this format, drawn without ligatures where the script
/// does not need them, so that every word of a PDF is found by text search.
QFont reportFont(const PageFormat &format, const ItemFont &font);

/// A layout of an item's text in `font` on `device`, its line breaks kept.
std::unique_ptr<QTextLayout> textLayout(const QString &text, const QFont &font,
                                        QPaintDevice *device);

/// Lays `layout`'s text out in lines `width` device units wide, broken at blanks, and inside
/// a word only when the word is longer than a line; returns the height of the lines. Every
/// output measures and draws text this way, so that they agree on where lines break.
double wrapText(QTextLayout &layout, double width, Qt::Alignment align);

/// The width in millimetres that `text` takes on one line in `font`, as the layout measures it.
double textWidth(const PageFormat &format, const ItemFont &font, const QString &text);
