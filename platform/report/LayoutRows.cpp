/*
 * Builds a TableCursor for each table the definition names. On the first read(), it reads each
 * table once and fills a LinkIndex for each sub-band that lists rows by a link. The indexes are
 * keyed by the sub-band's address, and `d` is a reference, so the definition must outlive this
 * object.
 */
#include "platform/report/LayoutRows.h"

#include "platform/data/Connection.h"
#include "platform/data/Transaction.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

LayoutRows::LayoutRows(const ReportDefinition &definition, const ReportData &data) : d(definition)
{
    for (const auto &[table, fields] : d.tables)
        m_cursors.emplace(table, TableCursor(data.tables.value(table), table, fields, d.fileName));
}

void LayoutRows::read()
{
    if (m_read)
        return;
    // The sub-bands that list each table's rows by a link, and the link fields to note.
    std::map<QString, std::vector<const SubBand *>> linked;
    // Walks the nested sub-bands of every depth; a sub-band without a link field lists all its
    // table's rows and gets no index.
    std::function<void(const DetailBand &)> collect = [&](const DetailBand &detail) {
        for (const SubBand &sub : detail.subBands) {
            if (!sub.linkField.isEmpty())
                linked[sub.table].push_back(&sub);
            collect(sub.detail);
        }
    };
    collect(d.detail);

    // One transaction per distinct connection: tables on the same connection share it, and a
    // cursor with no connection opens none. They are held in `reading` until read() returns.
    std::vector<std::shared_ptr<Connection>> connections;
    std::vector<std::unique_ptr<ReadTransaction>> reading;
    for (const auto &[table, rows] : m_cursors) {
        std::shared_ptr<Connection> connection = rows.connection();
        if (connection &&
            std::find(connections.begin(), connections.end(), connection) == connections.end()) {
            reading.push_back(std::make_unique<ReadTransaction>(*connection));
            connections.push_back(std::move(connection));
        }
    }
    for (auto &[table, rows] : m_cursors) {
        QStringList noted;
        std::vector<LinkIndex *> indexes;
        for (const SubBand *sub : linked[table]) {
            noted << sub->linkField;
            // m_links[sub] creates the index. Addresses of map entries stay valid as other entries
            // are added, so the pointers held in `indexes` remain usable.
            indexes.push_back(&m_links[sub]);
            indexes.back()->reserve(rows.count());
        }
        // values[i] is taken as the value of the i-th noted field, which is the link of the i-th
        // sub-band in `indexes`.
        rows.read(noted, [&indexes](int row, const QVariantList &values) {
            for (size_t i = 0; i < indexes.size(); ++i)
                indexes[i]->add(row, values[qsizetype(i)]);
        });
    }
    // Each index is sorted once, after all its rows have been added.
    for (auto &[sub, links] : m_links)
        links.sort();
    // Set only after every table has been read.
    m_read = true;
}
