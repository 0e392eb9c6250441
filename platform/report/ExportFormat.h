#pragma once

#include <QList>
#include <QString>
#include <optional>

/// The export formats a report can be written in.
enum class ExportKind { Html, HtmlIE4, HtmlNetscape, Text, ReportWithData, RichText };

/// One export format: its display name, file extension (without the full stop), the code the
/// export options use and the alternative code of the same format.
struct ExportFormat
{
    ExportKind kind;
    QString name;
    QString extension;
    qint16 code;
    qint16 alternativeCode;
};

/// The six formats in their fixed order: "HTML", "HTML IE4", "HTML Netscape", "Text",
/// "Crystal" (the report file with its data) and "Rich Text".
const QList<ExportFormat> &exportFormats();

/// The format with `code` as its code or alternative code; nullopt when none has it.
std::optional<ExportFormat> exportFormatByCode(int code);

const ExportFormat &exportFormat(ExportKind kind);

/// `path` with "." and `extension` added unless it already ends with them (in any letter case;
/// ".html" counts as ending in "htm").
/// Nothing else of the name is taken for an extension: "Docs Rev. 2" keeps every character.
QString withExtension(const QString &path, const QString &extension);
