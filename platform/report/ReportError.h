#pragma once

#include "platform/data/DataError.h"

#include <QString>

class QIODevice;

/// Error numbers of the report engine. Every error is a DataError with source "Report".
namespace ReportError {
/// The user cancelled a run (printing, preview or export): callers end without a message.
constexpr qint32 Cancelled = 20545;
/// A report file that cannot be read, does not parse or breaks the report file format; the
/// description names the file and the place.
constexpr qint32 BadReportFile = DataError::appError(2601);
/// The data handed to a table lacks a field that the report shows.
constexpr qint32 MissingField = EngineError::ItemNotFound;
/// An output file or the export folder cannot be written.
constexpr qint32 WriteFailed = DataError::appError(2602);
/// The print system did not take a print: "The report could not be printed on <printer>:
/// <reason>."
constexpr qint32 PrintFailed = DataError::appError(2603);
/// An argument out of range (an area without group options, a sort field that is not there).
constexpr qint32 InvalidArgument = EngineError::InvalidArgument;

/// "<file>: <place>: <message>" as a BadReportFile error.
DataError badFile(const QString &fileName, const QString &place, const QString &message);
/// An error of the engine with its number and description.
DataError error(qint32 number, const QString &description);
/// The error a cancelled run throws.
DataError cancelled();
/// Writes all of `bytes` to `out`; false, with the device's error, when it takes no more. What
/// a filling disk left unwritten is offered again, so that its refusal comes with its reason
/// (a short write carries none); an unbuffered device gives that reason at once.
bool writeFully(QIODevice &out, const QByteArray &bytes);
/// Writes all of `bytes` to an output (writeFully), or throws WriteFailed with the device's
/// error.
void writeAll(QIODevice &out, const QByteArray &bytes);
} // namespace ReportError
