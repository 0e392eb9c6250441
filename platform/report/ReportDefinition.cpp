/*
 * Turns a report file's JSON object into a ReportDefinition and answers questions about it. Parser
 * checks each object against the keys it allows and refuses anything wrong through
 * JsonPlace::fail, naming its place in the file. It reads summary, page, font, formulas, pictures
 * and tables before the bands, because items and bands look those up by name, and it reads the
 * sort fields last, once the detail table is known. The page-count helpers walk every band
 * recursively to find page-number items that print the page count. TopLevelScanner lets
 * readReportSummary read just the "summary" value from the front of a file.
 */
#include "platform/report/ReportDefinition.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportJson.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

// These are the only table names a report may declare or refer to; parseTables and knownTable
// refuse any other.
const QStringList &reportTableNames()
{
    static const QStringList names{QStringLiteral("Documents"), QStringLiteral("Revisions"),
                                   QStringLiteral("Manuals"),   QStringLiteral("Contents"),
                                   QStringLiteral("Users"),     QStringLiteral("Releases"),
                                   QStringLiteral("Owns"),      QStringLiteral("Approves")};
    return names;
}

namespace {

// A summary object may hold only these four keys. Both the parser and readReportSummary build the
// summary here, so both accept the same keys.
ReportSummary summaryOf(const JsonPlace &summary)
{
    summary.allowOnly({"title", "subject", "comments", "keywords"});
    return {summary.text("title"), summary.text("subject"), summary.text("comments"),
            summary.text("keywords")};
}

/// Where a band stands, which decides what its items may hold.
enum class BandRole { Plain, GroupFooter, SubFooter };

// Fills the definition it is given as it goes, so later steps read what earlier ones stored
// (d.formulas, d.pictures, d.tables, d.detail). The order of the calls in parse is therefore part
// of its correctness.
class Parser
{
public:
    explicit Parser(ReportDefinition &definition) : d(definition) {}

    void parse(const JsonPlace &root)
    {
        root.allowOnly(
            {"summary", "page", "font", "formulas", "pictures", "tables", "sort", "bands"});
        parseSummary(root.optionalChild("summary"));
        parsePage(root.optionalChild("page"));
        parseReportFont(root.optionalChild("font"));
        parseFormulas(root.optionalChild("formulas"));
        parsePictures(root.optionalChild("pictures"));
        // "tables" and "bands" are required; the other parts are optional and leave the
        // definition's defaults when absent.
        parseTables(root.child("tables"));
        parseBands(root.child("bands"));
        // Sort fields must be fields of the detail's table, so they are read only after parseBands
        // has set d.detail.table. Each one is named sort[i] in messages.
        const QJsonArray sort = root.array("sort");
        for (int i = 0; i < sort.size(); ++i) {
            const QString place = QStringLiteral("sort[%1]").arg(i);
            d.sortFields << detailField(root, place, root.textElement("sort", sort, i));
        }
    }

private:
    void parseSummary(const std::optional<JsonPlace> &summary)
    {
        if (summary)
            d.summary = summaryOf(*summary);
    }

    // Without a "page" object the page is A4 portrait with 15 mm margins on every side; each
    // margin that is given replaces only its own 15.
    void parsePage(const std::optional<JsonPlace> &page)
    {
        QPageSize size(QPageSize::A4);
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        QMarginsF margins(15, 15, 15, 15);
        if (page) {
            page->allowOnly({"size", "orientation", "margins"});
            const QString sizeName = page->text("size", QStringLiteral("A4"));
            // Only these five paper names are accepted; any other is refused at "size".
            static const QList<QPair<QString, QPageSize::PageSizeId>> sizes{
                {QStringLiteral("A4"), QPageSize::A4},
                {QStringLiteral("A3"), QPageSize::A3},
                {QStringLiteral("A5"), QPageSize::A5},
                {QStringLiteral("Letter"), QPageSize::Letter},
                {QStringLiteral("Legal"), QPageSize::Legal}};
            auto found = std::find_if(sizes.begin(), sizes.end(),
                                      [&](const auto &entry) { return entry.first == sizeName; });
            if (found == sizes.end())
                page->fail(QStringLiteral("size"), QStringLiteral("unknown paper size"));
            size = QPageSize(found->second);
            const QString orient = page->text("orientation", QStringLiteral("portrait"));
            if (orient == QLatin1String("landscape"))
                orientation = QPageLayout::Landscape;
            else if (orient != QLatin1String("portrait"))
                page->fail(QStringLiteral("orientation"),
                           QStringLiteral("\"portrait\" or \"landscape\" is expected"));
            if (const auto m = page->optionalChild("margins")) {
                m->allowOnly({"left", "top", "right", "bottom"});
                margins = QMarginsF(m->number("left", 15), m->number("top", 15),
                                    m->number("right", 15), m->number("bottom", 15));
            }
        }
        d.page = QPageLayout(size, orientation, margins, QPageLayout::Millimeter);
        // Margins are checked against the whole paper in its orientation. On A4 portrait, 210 mm
        // wide, a left of 105 and a right of 105 sum to 210 and are refused; in landscape the
        // width is 297 and they pass.
        const QSizeF paper = d.page.fullRect(QPageLayout::Millimeter).size();
        if (margins.left() + margins.right() >= paper.width() ||
            margins.top() + margins.bottom() >= paper.height())
            page->fail(QStringLiteral("margins"), QStringLiteral("leave no room on the page"));
    }

    void parseReportFont(const std::optional<JsonPlace> &font)
    {
        // The family is set before the check, so a report without a "font" object still gets it;
        // the size keeps the definition's default unless it is given.
        d.fontFamily = QStringLiteral("DejaVu Sans");
        if (!font)
            return;
        font->allowOnly({"family", "size"});
        d.fontFamily = font->text("family", d.fontFamily);
        d.fontSize = font->number("size", d.fontSize, 1);
    }

    void parseFormulas(const std::optional<JsonPlace> &formulas)
    {
        if (!formulas)
            return;
        // QJsonObject iterates its keys in sorted order, so formulas are stored in key order
        // rather than in the order written in the file. Each value must be a text, which becomes
        // the formula's default text.
        const QJsonObject object = formulas->object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString())
                formulas->fail(it.key(), QStringLiteral("a text is expected"));
            d.formulas.append({it.key(), it.value().toString()});
        }
    }

    void parsePictures(const std::optional<JsonPlace> &pictures)
    {
        if (!pictures)
            return;
        const QJsonObject object = pictures->object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString())
                pictures->fail(it.key(), QStringLiteral("a text is expected"));
            // An empty text gives a null image, a picture name with nothing to show yet. Anything
            // else must decode as strict base64 and then load as a PNG.
            const QByteArray base64 = it.value().toString().toLatin1();
            QImage image;
            if (!base64.isEmpty()) {
                const auto png =
                    QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
                if (!png || !image.loadFromData(*png, "PNG"))
                    pictures->fail(it.key(), QStringLiteral("a PNG picture in base64 is expected"));
            }
            d.pictures.append({it.key(), image});
        }
    }

    void parseTables(const JsonPlace &tables)
    {
        const QJsonObject object = tables.object();
        // Each key must be one of reportTableNames and must hold a list of field names. These
        // lists are what fieldsOf returns and what requireField checks field references against.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!reportTableNames().contains(it.key()))
                tables.fail(it.key(), QStringLiteral("unknown table"));
            if (!it.value().isArray())
                tables.fail(it.key(), QStringLiteral("a list of fields is expected"));
            const QJsonArray fields = it.value().toArray();
            QStringList names;
            const QByteArray key = it.key().toUtf8();
            for (int i = 0; i < fields.size(); ++i)
                names << tables.textElement(key.constData(), fields, i);
            d.tables.append({it.key(), names});
        }
    }

    void parseBands(const JsonPlace &bands)
    {
        bands.allowOnly(
            {"reportHeader", "pageHeader", "groups", "detail", "pageFooter", "reportFooter"});
        // The detail comes first: groups and sort fields name its table.
        d.detail = parseDetail(bands.child("detail"), BandRole::Plain);
        // Header and footer bands are optional; an absent one is a default Band with no items.
        d.reportHeader = optionalBand(bands, "reportHeader", BandRole::Plain);
        d.pageHeader = optionalBand(bands, "pageHeader", BandRole::Plain);
        d.pageFooter = optionalBand(bands, "pageFooter", BandRole::Plain);
        d.reportFooter = optionalBand(bands, "reportFooter", BandRole::Plain);
        const QJsonArray groups = bands.array("groups");
        // Each group's field must come from the detail's table. Footers get the GroupFooter role,
        // so their totals may use the group scope; headers may not.
        for (int i = 0; i < groups.size(); ++i) {
            const JsonPlace g = bands.element("groups", groups, i);
            g.allowOnly({"field", "header", "footer", "condition", "topN"});
            ReportGroup group;
            group.field = detailField(g, QStringLiteral("field"), g.requiredText("field"));
            group.header = optionalBand(g, "header", BandRole::Plain);
            group.footer = optionalBand(g, "footer", BandRole::GroupFooter);
            // The condition defaults to EachValue and may be no higher than Yearly; topN defaults
            // to 0.
            group.condition = g.integer("condition", GroupCondition::EachValue);
            if (group.condition > GroupCondition::Yearly)
                g.fail(QStringLiteral("condition"), QStringLiteral("unknown group condition"));
            group.topN = g.integer("topN", 0);
            // A positive top N is allowed only on groups[0], which matches setTopN's rule that
            // only the first group's header has one.
            if (group.topN > 0 && i > 0)
                g.fail(QStringLiteral("topN"), QStringLiteral("only the first group has a top N"));
            d.groups << group;
        }
    }

    Band optionalBand(const JsonPlace &parent, const char *key, BandRole role)
    {
        if (const auto band = parent.optionalChild(key)) {
            band->allowOnly({"height", "items"});
            return parseBand(*band, role);
        }
        return {};
    }

    // Height defaults to 0. Every item is parsed with the band's role, which only the sum and
    // count scopes consult.
    Band parseBand(const JsonPlace &place, BandRole role)
    {
        Band band;
        band.height = place.number("height", 0);
        const QJsonArray items = place.array("items");
        for (int i = 0; i < items.size(); ++i)
            band.items << parseItem(place.element("items", items, i), role);
        return band;
    }

    // The detail's table must be a known table name and must also be listed under "tables"; the
    // rest of the object is read as a plain band plus its sub-bands.
    DetailBand parseDetail(const JsonPlace &place, BandRole role)
    {
        place.allowOnly({"table", "height", "items", "subBands"});
        DetailBand detail;
        detail.table = knownTable(place, QStringLiteral("table"), place.requiredText("table"));
        if (!d.hasTable(detail.table))
            place.fail(QStringLiteral("table"), QStringLiteral("the report has no such table"));
        // Assigning through the Band base fills height and items while keeping the table just set.
        static_cast<Band &>(detail) = parseBand(place, role);
        const QJsonArray subs = place.array("subBands");
        for (int i = 0; i < subs.size(); ++i)
            detail.subBands.push_back(parseSub(place.element("subBands", subs, i), detail.table));
        return detail;
    }

    SubBand parseSub(const JsonPlace &place, const QString &masterTable)
    {
        place.allowOnly({"table", "link", "header", "detail", "footer"});
        SubBand sub;
        // The sub-band's table comes from its detail; a "table" key is optional and is only
        // checked to agree with it.
        const JsonPlace detail = place.child("detail");
        sub.detail = parseDetail(detail, BandRole::Plain);
        sub.table = sub.detail.table;
        if (place.has("table") && place.text("table") != sub.table)
            place.fail(QStringLiteral("table"), QStringLiteral("differs from the detail's table"));
        // A link, when present, names a field of this sub-band's table and a field of the master's
        // table. Both must be fields the report shows for those tables.
        if (const auto link = place.optionalChild("link")) {
            link->allowOnly({"field", "master"});
            sub.linkField = link->requiredText("field");
            sub.masterField = link->requiredText("master");
            requireField(*link, QStringLiteral("field"), {sub.table, sub.linkField});
            requireField(*link, QStringLiteral("master"), {masterTable, sub.masterField});
        }
        sub.header = optionalBand(place, "header", BandRole::Plain);
        // Only the footer gets the SubFooter role, so group-scoped totals are allowed there but
        // not in the sub-band's header or detail.
        sub.footer = optionalBand(place, "footer", BandRole::SubFooter);
        return sub;
    }

    ReportItem parseItem(const JsonPlace &place, BandRole role)
    {
        static const QList<QPair<QString, ItemKind>> kinds{
            {QStringLiteral("text"), ItemKind::Text},
            {QStringLiteral("field"), ItemKind::Field},
            {QStringLiteral("formula"), ItemKind::Formula},
            {QStringLiteral("pageNumber"), ItemKind::PageNumber},
            {QStringLiteral("count"), ItemKind::Count},
            {QStringLiteral("sum"), ItemKind::Sum},
            {QStringLiteral("line"), ItemKind::Line},
            {QStringLiteral("box"), ItemKind::Box},
            {QStringLiteral("picture"), ItemKind::Picture}};
        // The kind is looked up first because it decides which keys the item may have; an unknown
        // kind is refused at "kind" with its name.
        const QString kindName = place.requiredText("kind");
        auto kind = std::find_if(kinds.begin(), kinds.end(),
                                 [&](const auto &entry) { return entry.first == kindName; });
        if (kind == kinds.end())
            place.fail(QStringLiteral("kind"),
                       QStringLiteral("unknown item kind \"%1\"").arg(kindName));
        ReportItem item;
        item.kind = kind->second;
        // x and y are required, while w and h default to 0. An item for which isText is true must
        // have a positive width.
        item.rect = QRectF(place.requiredNumber("x"), place.requiredNumber("y"),
                           place.number("w", 0), place.number("h", 0));
        if (item.isText() && item.rect.width() <= 0)
            place.fail(QStringLiteral("w"), QStringLiteral("a text item needs a width"));
        switch (item.kind) {
        case ItemKind::Text:
            place.allowOnly({"kind", "x", "y", "w", "h", "font", "align", "text"});
            item.text = place.text("text");
            break;
        case ItemKind::Field:
            // The field is "Table.Field" of any of the report's tables, not only the detail's.
            place.allowOnly({"kind", "x", "y", "w", "h", "font", "align", "field", "format"});
            item.field = anyField(place, QStringLiteral("field"), place.requiredText("field"));
            item.format = parseFormat(place.optionalChild("format"));
            break;
        case ItemKind::Formula:
            place.allowOnly({"kind", "x", "y", "w", "h", "font", "align", "name"});
            item.formula = place.requiredText("name");
            // A formula item must name a formula from "formulas", which parse has already read
            // before the bands.
            if (std::none_of(d.formulas.begin(), d.formulas.end(),
                             [&](const FormulaField &f) { return f.name == item.formula; }))
                place.fail(QStringLiteral("name"), QStringLiteral("no such formula"));
            break;
        case ItemKind::PageNumber:
            place.allowOnly({"kind", "x", "y", "w", "h", "font", "align", "text"});
            // The text defaults to "%1". A "%2" in it makes the item print the page count as well,
            // which is what the page-count helpers below look for.
            item.text = place.text("text", QStringLiteral("%1"));
            break;
        case ItemKind::Count:
            place.allowOnly(
                {"kind", "x", "y", "w", "h", "font", "align", "table", "scope", "text"});
            item.table = knownTable(place, QStringLiteral("table"), place.requiredText("table"));
            if (!d.hasTable(item.table))
                place.fail(QStringLiteral("table"), QStringLiteral("the report has no such table"));
            // The counted table must be a known name that is also declared under "tables"; the
            // scope is checked against the band's role.
            item.scope = parseScope(place, role);
            item.text = place.text("text", QStringLiteral("%1"));
            break;
        case ItemKind::Sum:
            place.allowOnly(
                {"kind", "x", "y", "w", "h", "font", "align", "field", "scope", "format", "text"});
            item.field = anyField(place, QStringLiteral("field"), place.requiredText("field"));
            item.scope = parseScope(place, role);
            item.format = parseFormat(place.optionalChild("format"));
            item.text = place.text("text", QStringLiteral("%1"));
            break;
        case ItemKind::Line:
        case ItemKind::Box:
            place.allowOnly({"kind", "x", "y", "w", "h", "pen"});
            item.pen = place.number("pen", item.pen);
            break;
        case ItemKind::Picture:
            place.allowOnly({"kind", "x", "y", "w", "h", "align", "name"});
            // A picture needs both a positive width and a positive height (refused at "h") and
            // must name an entry of "pictures".
            if (item.rect.isEmpty())
                place.fail(QStringLiteral("h"),
                           QStringLiteral("a picture needs a width and height"));
            item.picture = place.requiredText("name");
            if (std::none_of(d.pictures.begin(), d.pictures.end(),
                             [&](const ReportPicture &p) { return p.name == item.picture; }))
                place.fail(QStringLiteral("name"), QStringLiteral("no such picture"));
            item.align = parseAlign(place);
            break;
        }
        // Font and alignment are read here, after the switch, for every text item; alignment
        // defaults to left.
        if (item.isText()) {
            item.font = parseFont(place.optionalChild("font"));
            item.align = parseAlign(place);
        }
        return item;
    }

    static SummaryScope parseScope(const JsonPlace &place, BandRole role)
    {
        // Scope defaults to "report". "group" is accepted only in a group footer or a sub-band
        // footer and is refused anywhere else.
        const QString scope = place.text("scope", QStringLiteral("report"));
        if (scope == QLatin1String("report"))
            return SummaryScope::Report;
        if (scope != QLatin1String("group"))
            place.fail(QStringLiteral("scope"),
                       QStringLiteral("\"group\" or \"report\" is expected"));
        if (role == BandRole::Plain)
            place.fail(QStringLiteral("scope"),
                       QStringLiteral("a group total belongs in a group or sub-band footer"));
        return SummaryScope::Group;
    }

    static ItemFont parseFont(const std::optional<JsonPlace> &font)
    {
        ItemFont result;
        if (!font)
            return result;
        font->allowOnly({"size", "bold", "italic"});
        // Size defaults to 0, and bold and italic to false, when the item has no "font" object or
        // leaves them out.
        result.size = font->number("size", 0);
        result.bold = font->boolean("bold", false);
        result.italic = font->boolean("italic", false);
        return result;
    }

    // Only left, center and right are accepted, each mapped to the matching Qt horizontal
    // alignment.
    static Qt::Alignment parseAlign(const JsonPlace &place)
    {
        const QString align = place.text("align", QStringLiteral("left"));
        if (align == QLatin1String("left"))
            return Qt::AlignLeft;
        if (align == QLatin1String("center"))
            return Qt::AlignHCenter;
        if (align == QLatin1String("right"))
            return Qt::AlignRight;
        place.fail(QStringLiteral("align"),
                   QStringLiteral("\"left\", \"center\" or \"right\" is expected"));
    }

    static DisplayFormat parseFormat(const std::optional<JsonPlace> &format)
    {
        DisplayFormat result;
        if (!format)
            return result;
        format->allowOnly({"date", "decimals", "thousands", "true", "false"});
        result.date = format->text("date");
        // Decimals default to -1; trueText and falseText keep DisplayFormat's defaults unless they
        // are given.
        result.decimals = format->integer("decimals", -1, -1);
        result.thousands = format->boolean("thousands", false);
        result.trueText = format->text("true", result.trueText);
        result.falseText = format->text("false", result.falseText);
        return result;
    }

    static QString knownTable(const JsonPlace &place, const QString &key, const QString &table)
    {
        if (!reportTableNames().contains(table))
            place.fail(key, QStringLiteral("unknown table \"%1\"").arg(table));
        return table;
    }

    // The table must be listed under "tables" and the field must be among that table's listed
    // fields, so a field the recordset has but the report does not list is refused.
    void requireField(const JsonPlace &place, const QString &key, const FieldRef &ref) const
    {
        if (!d.hasTable(ref.table))
            place.fail(key, QStringLiteral("the report has no table \"%1\"").arg(ref.table));
        if (!d.fieldsOf(ref.table).contains(ref.field))
            place.fail(
                key,
                QStringLiteral("the table \"%1\" shows no field \"%2\"").arg(ref.table, ref.field));
    }

    /// "Table.Field" of one of the report's tables.
    FieldRef anyField(const JsonPlace &place, const QString &key, const QString &text) const
    {
        // Splits at the first dot: "Documents.Title" gives Documents and Title, and "A.b.c" gives
        // table A and field b.c. No dot (-1), a leading dot (0) or a trailing dot is refused.
        const int dot = text.indexOf(QLatin1Char('.'));
        if (dot <= 0 || dot == text.size() - 1)
            place.fail(key, QStringLiteral("\"Table.Field\" is expected"));
        const FieldRef ref{text.left(dot), text.mid(dot + 1)};
        requireField(place, key, ref);
        return ref;
    }

    /// "Table.Field" of the detail band's table.
    FieldRef detailField(const JsonPlace &place, const QString &key, const QString &text) const
    {
        const FieldRef ref = anyField(place, key, text);
        // Used for group and sort fields, which must belong to the detail's table; the message
        // names that table.
        if (ref.table != d.detail.table)
            place.fail(key, QStringLiteral("a field of the detail's table \"%1\" is expected")
                                .arg(d.detail.table));
        return ref;
    }

    ReportDefinition &d;
};

// A band needs the page count when one of its page-number items has "%2" in its text; no other
// kind of item counts.
bool itemsNeedPageCount(const Band &band)
{
    return std::any_of(band.items.begin(), band.items.end(), [](const ReportItem &item) {
        return item.kind == ItemKind::PageNumber && item.text.contains(QLatin1String("%2"));
    });
}

bool detailNeedsPageCount(const DetailBand &detail)
{
    if (itemsNeedPageCount(detail))
        return true;
    // Recurses into every sub-band's header, footer and detail, to any depth.
    return std::any_of(detail.subBands.begin(), detail.subBands.end(), [](const SubBand &sub) {
        return itemsNeedPageCount(sub.header) || itemsNeedPageCount(sub.footer) ||
               detailNeedsPageCount(sub.detail);
    });
}

/// Whether a band other than the page footer prints the page count.
bool bodyNeedsPageCount(const ReportDefinition &d)
{
    // The page footer is not checked here; needsPageCount and onlyPageFooterNeedsPageCount test it
    // on their own.
    if (itemsNeedPageCount(d.reportHeader) || itemsNeedPageCount(d.pageHeader) ||
        itemsNeedPageCount(d.reportFooter) || detailNeedsPageCount(d.detail))
        return true;
    return std::any_of(d.groups.begin(), d.groups.end(), [](const ReportGroup &group) {
        return itemsNeedPageCount(group.header) || itemsNeedPageCount(group.footer);
    });
}

} // namespace

// The file name is stored in the definition and in the root place, so every refusal message names
// the file.
ReportDefinition ReportDefinition::parse(const QJsonObject &object, const QString &fileName)
{
    ReportDefinition definition;
    definition.fileName = fileName;
    Parser(definition).parse(JsonPlace(fileName, object, {}));
    return definition;
}

// Returns the fields of the first entry with that name, in file order. An unknown table gives an
// empty list, so every field check against it fails.
QStringList ReportDefinition::fieldsOf(const QString &table) const
{
    for (const auto &entry : tables) {
        if (entry.first == table)
            return entry.second;
    }
    return {};
}

bool ReportDefinition::hasTable(const QString &table) const
{
    return std::any_of(tables.begin(), tables.end(),
                       [&](const auto &entry) { return entry.first == table; });
}

// True when any band, the page footer included, prints the page count.
bool ReportDefinition::needsPageCount() const
{
    return itemsNeedPageCount(pageFooter) || bodyNeedsPageCount(*this);
}

bool ReportDefinition::onlyPageFooterNeedsPageCount() const
{
    // True only when the page footer alone prints the page count and holds no field, count or sum
    // item. Its footers then depend only on the page number and count, which is the case where a
    // sink can take its footers last (Report::pageFooters).
    const bool readsRows =
        std::any_of(pageFooter.items.begin(), pageFooter.items.end(), [](const ReportItem &item) {
            return item.kind == ItemKind::Field || item.kind == ItemKind::Count ||
                   item.kind == ItemKind::Sum;
        });
    return itemsNeedPageCount(pageFooter) && !readsRows && !bodyNeedsPageCount(*this);
}

namespace {

/// Reads a JSON file's top-level keys one after another, stopping at the value wanted, so that
/// what follows it is never read.
class TopLevelScanner
{
public:
    explicit TopLevelScanner(QIODevice &device) : m_device(device) {}

    /// The text of the value of `key`; empty when the object has no such key.
    QByteArray valueOf(const QByteArray &key)
    {
        // Key names are compared as raw text, with escapes left undecoded. Only the wanted key's
        // value is copied and the others are skipped. Any malformed step, or reaching the end
        // without the key, gives an empty result.
        if (next() != '{')
            return {};
        // The loop runs while each member starts with a quote; an empty object yields '}' at once
        // and so gives the empty result.
        for (char c = next(); c == '"'; c = next()) {
            const QByteArray name = readString();
            if (next() != ':')
                return {};
            QByteArray value;
            if (!readValue(name == key ? &value : nullptr))
                return {};
            if (name == key)
                return value;
            if (next() != ',')
                return {};
        }
        return {};
    }

private:
    /// The next character that is not white space; 0 at the end.
    char next()
    {
        char c = 0;
        while (m_device.getChar(&c)) {
            if (!QByteArrayView(" \t\r\n").contains(c))
                return c;
        }
        return 0;
    }

    /// After the opening quote: the string's raw text up to its closing quote.
    QByteArray readString(QByteArray *into = nullptr)
    {
        QByteArray text;
        char c = 0;
        // A backslash keeps itself and the character after it, so an escaped quote, as in a\"b,
        // does not end the string. `into` gets the text and the closing quote, since the caller
        // has already added the opening one.
        while (m_device.getChar(&c) && c != '"') {
            text += c;
            if (c == '\\' && m_device.getChar(&c))
                text += c;
        }
        if (into)
            *into += text + '"';
        return text;
    }

    /// Reads one value (its first character not yet read), copying it into `into` when given.
    bool readValue(QByteArray *into)
    {
        // Strings are consumed whole by readString, so brackets inside them never change the
        // depth. Example: {"a":[1]} goes to depth 1, then 2, then 1, and returns true at the final
        // brace with the whole text copied.
        int depth = 0;
        char c = next();
        if (c != '"' && c != '{' && c != '[')
            return readScalar(c, into);
        while (c) {
            if (into)
                *into += c;
            if (c == '"')
                readString(into);
            else if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']')
                --depth;
            // A lone string value returns here too: its opening quote, readString's text and its
            // closing quote leave the depth at 0.
            if (depth == 0)
                return true;
            // Reaching the end of the file before the brackets close fails the value.
            if (!m_device.getChar(&c))
                return false;
        }
        return false;
    }

    /// A number, true, false or null, up to the character that ends it (left unread).
    bool readScalar(char c, QByteArray *into)
    {
        // The character that ends the scalar is put back, so valueOf's next() reads the comma or
        // closing brace.
        while (c && !QByteArrayView(",}] \t\r\n").contains(c)) {
            if (into)
                *into += c;
            if (!m_device.getChar(&c))
                return false;
        }
        m_device.ungetChar(c);
        return true;
    }

    QIODevice &m_device;
};

} // namespace

ReportSummary readReportSummary(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    // Any failure to open the file is reported as FileNotFound, with the system's reason.
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError::error(EngineError::FileNotFound,
                                 QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    // Reading stops at the end of the summary value, so a file that puts "summary" first, as
    // ReportDataFile::write does, is not read past it, however much data follows.
    const QByteArray text = TopLevelScanner(file).valueOf("summary");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // A missing key, text that is not valid JSON, and a value that is not an object all give the
    // same "no readable summary" refusal at "summary".
    if (text.isEmpty() || error.error != QJsonParseError::NoError || !document.isObject())
        throw ReportError::badFile(fileName, QStringLiteral("summary"),
                                   QStringLiteral("no readable summary"));
    // The summary is checked by summaryOf just as in a full parse, with its place named "summary".
    return summaryOf(JsonPlace(fileName, document.object(), QStringLiteral("summary")));
}
