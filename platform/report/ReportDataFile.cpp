/*
 * Writes a report file with its recordsets embedded, and reads those recordsets back. write
 * streams the source object's keys as compact JSON text. "summary" goes first, any old "data" is
 * dropped, and then Writer::table runs once for each report table that has a recordset, with
 * jsonOf turning each cell into a JSON value. read walks an already parsed "data" object, checks
 * each table and its fields against the definition, and rebuilds in-memory recordsets through
 * variantOf. Output goes out piece by piece, so a table's rows are never gathered into one
 * QJsonArray.
 */
#include "platform/report/ReportDataFile.h"

#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportJson.h"
#include "platform/runtime/Runtime.h"

#include <QDateTime>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>

namespace ReportDataFile {

namespace {

// Example: the text abc wraps as ["abc"], and dropping the first and last byte leaves "abc" with
// its quotes and escapes, ready to splice into the stream.
QByteArray compact(const QJsonValue &value)
{
    // QJsonDocument writes arrays and objects only: wrap the value and take it out again.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QJsonValue jsonOf(const QVariant &value)
{
    // Null and empty values both become JSON null, so an empty cell reads back as the null value
    // rather than as an empty text.
    if (isNull(value) || isEmpty(value))
        return QJsonValue::Null;
    // Every number type is written as a double, a date as text in the stored date form, and any
    // other type as its text. On reading, numbers return as doubles and dates as texts, not as
    // their original types.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QDateTime:
        return rt::toStoredDate(value.toDateTime());
    default:
        return value.toString();
    }
}

QVariant variantOf(const QJsonValue &value)
{
    // Reverses jsonOf only in part: numbers come back as doubles and dates as texts, while null,
    // arrays and objects become the null value.
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    default:
        return nullValue();
    }
}

class Writer
{
public:
    Writer(QIODevice &out, const ReportProgress &progress) : m_out(out), m_progress(progress) {}

    void put(const QByteArray &bytes) { ReportError::writeAll(m_out, bytes); }

    // Writes one "name": {"fields": [...], "rows": [...]} entry holding the fields the report
    // shows, in that order. It fails with MissingField before writing anything when the recordset
    // lacks one of them.
    void table(const QString &name, const QStringList &fields, Recordset &rs)
    {
        QList<int> columns;
        QJsonArray fieldList;
        for (const QString &field : fields) {
            const int column = rs.indexOf(field);
            if (column < 0)
                throw ReportError::error(
                    ReportError::MissingField,
                    QStringLiteral("The data for the table \"%1\" has no field \"%2\".")
                        .arg(name, field));
            const FieldInfo &info = rs.fieldInfo(column);
            fieldList.append(QJsonObject{{QStringLiteral("name"), field},
                                         {QStringLiteral("type"), info.type},
                                         {QStringLiteral("size"), info.size}});
            columns << column;
        }
        put(compact(name) + ": {\"fields\": " + compact(fieldList) + ", \"rows\": [");
        // The position is saved so the run can put the recordset back where it was; the loop below
        // moves through every row.
        const int saved = rs.position();
        int row = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++row) {
            QJsonArray values;
            for (int column : columns)
                values.append(jsonOf(rs.value(column)));
            // Each row is preceded by a newline, and every row but the first also by a comma,
            // which keeps the rows array valid JSON.
            put((row ? ",\n" : "\n") + compact(values));
            // Progress is asked after every 256th row (row indexes 255, 511, ...), with that index
            // and the record count; a false answer cancels the run.
            if (m_progress && row % 256 == 255 && !m_progress(row, rs.RecordCount()))
                throw ReportError::cancelled();
        }
        // Restoring moves to the first row and then `saved` rows on from there; a negative
        // position leaves the recordset where the loop ended it.
        if (saved >= 0) {
            rs.MoveFirst();
            rs.Move(saved);
        }
        put("]}");
    }

private:
    QIODevice &m_out;
    const ReportProgress &m_progress;
};

} // namespace

void write(QIODevice &out, const QJsonObject &source, const ReportDefinition &definition,
           const ReportData &data, const ReportProgress &progress)
{
    Writer writer(out, progress);
    // The summary goes first so that readReportSummary's scanner can stop after it without reading
    // the data.
    writer.put("{\n\"summary\": " + compact(source.value(QStringLiteral("summary"))));
    for (auto it = source.begin(); it != source.end(); ++it) {
        // Any "data" key of the source is left out; the only data in the file is what the loop
        // below writes from `data`.
        if (it.key() != QLatin1String("summary") && it.key() != QLatin1String("data"))
            writer.put(",\n" + compact(it.key()) + ": " + compact(it.value()));
    }
    writer.put(",\n\"data\": {");
    bool first = true;
    // Tables follow the definition's order. A table with no recordset is left out of "data", and
    // `first` places commas only between the entries actually written.
    for (const auto &[table, fields] : definition.tables) {
        const std::shared_ptr<Recordset> rs = data.tables.value(table);
        if (!rs)
            continue;
        writer.put(first ? "\n" : ",\n");
        first = false;
        writer.table(table, fields, *rs);
    }
    writer.put("\n}\n}\n");
}

QHash<QString, std::shared_ptr<Recordset>> read(const JsonPlace &data,
                                                const ReportDefinition &definition)
{
    QHash<QString, std::shared_ptr<Recordset>> tables;
    // Each key must name a table of the report; a table absent from "data" simply gets no
    // recordset.
    for (auto it = data.object().begin(); it != data.object().end(); ++it) {
        if (!definition.hasTable(it.key()))
            data.fail(it.key(), QStringLiteral("the report has no such table"));
        const QByteArray key = it.key().toUtf8();
        const JsonPlace table = data.child(key.constData());
        table.allowOnly({"fields", "rows"});
        const QJsonArray fieldList = table.array("fields");
        QList<FieldInfo> fields;
        // Fields beyond those the report shows are accepted and kept; a field's type and size
        // default to 0 when left out.
        for (int i = 0; i < fieldList.size(); ++i) {
            const JsonPlace field = table.element("fields", fieldList, i);
            field.allowOnly({"name", "type", "size"});
            fields << FieldInfo::make(field.requiredText("name"), field.integer("type", 0),
                                      field.integer("size", 0));
        }
        // Every field the report shows for this table must be in the list, or the file is refused
        // at "fields".
        for (const QString &name : definition.fieldsOf(it.key())) {
            if (std::none_of(fields.begin(), fields.end(),
                             [&](const FieldInfo &f) { return f.name == name; }))
                table.fail(QStringLiteral("fields"), QStringLiteral("\"%1\" is missing").arg(name));
        }
        auto rs = Recordset::inMemory(fields);
        const QJsonArray rows = table.array("rows");
        // A row must be a list holding exactly one value per listed field, in field order, because
        // cells are stored by column position.
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonArray row = rows.at(r).toArray();
            if (!rows.at(r).isArray() || row.size() != fields.size())
                table.fail(QStringLiteral("rows[%1]").arg(r),
                           QStringLiteral("a list of %1 values is expected").arg(fields.size()));
            rs->AddNew();
            for (int c = 0; c < row.size(); ++c)
                rs->setValue(c, variantOf(row.at(c)));
            rs->Update();
        }
        tables.insert(it.key(), rs);
    }
    return tables;
}

} // namespace ReportDataFile
