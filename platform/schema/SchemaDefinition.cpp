/*
 * Holds the fixed schema. Three builder functions list the action, document and user tables field
 * by field through the chained Table helper, and SchemaDefinition::tables() joins them once into
 * one static list. Lookups by table name, by field name and by primary-key membership compare
 * names without regard to case. Index columns are kept as one text such as
 * "+ManualID;+DocumentID", and IndexDefinition::columns() parses that text each time it is called,
 * including every time isInPrimaryKey() runs. The pointers that table() returns, and those field()
 * returns for tables taken from that list, point into the static list, so they stay valid while
 * the program runs.
 */
#include "SchemaDefinition.h"

QList<IndexColumn> IndexDefinition::columns() const
{
    QList<IndexColumn> result;
    // Each part of the ';'-separated text is trimmed. A leading '-' marks the column descending
    // and a leading '+' is simply dropped, so "+ManualID;-Position" gives ManualID ascending and
    // Position descending. A part without a sign is ascending and taken whole. An empty text gives
    // one column with an empty name.
    for (const QString &part : fields.split(u';')) {
        const QString trimmed = part.trimmed();
        const bool descending = trimmed.startsWith(u'-');
        const bool signed_ = descending || trimmed.startsWith(u'+');
        result.append({signed_ ? trimmed.mid(1) : trimmed, descending});
    }
    return result;
}

const FieldInfo *TableDefinition::field(const QString &fieldName) const
{
    // The first field whose name matches in any case is returned. The pointer points into
    // `fields`, so it stays valid only while this definition's list is unchanged.
    for (const FieldInfo &f : fields) {
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

QStringList TableDefinition::fieldNames() const
{
    // The names come out in the order the builder added the fields.
    QStringList names;
    for (const FieldInfo &f : fields)
        names.append(f.name);
    return names;
}

QString TableDefinition::physicalName(const IndexDefinition &index) const
{
    // Index names repeat across tables ("ActionID" in ActionAttachments and Actions, "PrimaryKey"
    // in most document tables), so the table name goes in front: Actions and Assignee give
    // "Actions_Assignee".
    return name + u'_' + index.name;
}

bool TableDefinition::isInPrimaryKey(const QString &fieldName) const
{
    // Only indexes flagged primary count; speed indexes live in their own list and are never
    // looked at here. The columns are parsed afresh on each call. Routing's "+UserID;+DocumentID"
    // makes both UserID and DocumentID key fields.
    for (const IndexDefinition &index : indexes) {
        if (!index.primary)
            continue;
        for (const IndexColumn &column : index.columns()) {
            if (column.name.compare(fieldName, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

namespace {

/// Builds one table definition in the order its fields and indexes are listed.
class Table
{
public:
    // The table name is set first. The chained calls then append fields and indexes, each
    // returning *this.
    explicit Table(const char *name) { m_table.name = QString::fromLatin1(name); }

    Table &counter(const char *name)
    {
        // A counter is a 4-byte Long that carries the Counter attribute instead of Fixed.
        return add(name, FieldType::Long, 4, FieldAttribute::Counter);
    }
    Table &boolean(const char *name)
    {
        // Each fixed-size kind pairs a FieldType with its byte size: Boolean 1, Integer 2, Long
        // and Single 4, Double and DateTime 8.
        return add(name, FieldType::Boolean, 1, FieldAttribute::Fixed);
    }
    Table &integer(const char *name)
    {
        return add(name, FieldType::Integer, 2, FieldAttribute::Fixed);
    }
    Table &longInt(const char *name)
    {
        return add(name, FieldType::Long, 4, FieldAttribute::Fixed);
    }
    Table &single(const char *name)
    {
        return add(name, FieldType::Single, 4, FieldAttribute::Fixed);
    }
    Table &dbl(const char *name) { return add(name, FieldType::Double, 8, FieldAttribute::Fixed); }
    Table &date(const char *name)
    {
        return add(name, FieldType::DateTime, 8, FieldAttribute::Fixed);
    }
    Table &text(const char *name, int size)
    {
        // Text is the only kind whose size the caller gives. Text, Memo and LongBinary fields are
        // all Variable.
        return add(name, FieldType::Text, size, FieldAttribute::Variable);
    }
    Table &memo(const char *name)
    {
        // Memo and LongBinary fields take size 0.
        return add(name, FieldType::Memo, 0, FieldAttribute::Variable);
    }
    Table &binary(const char *name)
    {
        return add(name, FieldType::LongBinary, 0, FieldAttribute::Variable);
    }

    /// Twelve Text fields named prefix + "00" .. "11" + suffix.
    Table &texts12(const char *prefix, const char *suffix, int size)
    {
        // texts12("User", "", 20) yields User00 through User11, each 20 long; the suffix "Upper"
        // gives User00Upper through User11Upper.
        for (const QByteArray &name : numbered(prefix, suffix))
            text(name.constData(), size);
        return *this;
    }
    /// Twelve Integer fields named prefix + "00" .. "11" + suffix.
    Table &integers12(const char *prefix, const char *suffix)
    {
        for (const QByteArray &name : numbered(prefix, suffix))
            integer(name.constData());
        return *this;
    }

    // An index name is free and need not match its columns: the "ActionID" index of Actions is on
    // ActionNumber. `fields` is the signed column text that IndexDefinition::columns() reads.
    Table &index(const char *name, const char *fields) { return addIndex(name, fields, false); }
    Table &primaryKey(const char *name, const char *fields) { return addIndex(name, fields, true); }
    /// An index for speed only (see TableDefinition::speedIndexes).
    Table &speedIndex(const char *name, const char *fields)
    {
        // Kept apart from `indexes` and always non-primary, so isInPrimaryKey() and anything that
        // walks `indexes` do not see it.
        m_table.speedIndexes.append(
            {QString::fromLatin1(name), QString::fromLatin1(fields), false});
        return *this;
    }

    // Converts to a copy of the built definition, which lets each chain stand directly in the
    // QList initialiser lists below.
    operator TableDefinition() const { return m_table; }

private:
    Table &add(const char *name, int type, int size, int attributes)
    {
        // Fields are appended in call order, so a table's field order is the order of its chained
        // calls.
        m_table.fields.append({QString::fromLatin1(name), type, size, attributes});
        return *this;
    }
    Table &addIndex(const char *name, const char *fields, bool primary)
    {
        m_table.indexes.append({QString::fromLatin1(name), QString::fromLatin1(fields), primary});
        return *this;
    }
    static QList<QByteArray> numbered(const char *prefix, const char *suffix)
    {
        QList<QByteArray> names;
        // rightJustified pads to two digits: 3 becomes "03" and 11 stays "11", so the twelve names
        // also sort as text in number order.
        for (int n = 0; n < 12; ++n)
            names.append(prefix + QByteArray::number(n).rightJustified(2, '0') + suffix);
        return names;
    }

    // The definition under construction; each call changes it, and the conversion copies it out.
    TableDefinition m_table;
};

// The action tables. Actions and ActionArchive list the same fields up to Flags, with Subject 80
// long in Actions and 40 in the archive. ActionArchive's ActionID is a plain Long where Actions
// has a counter, and the archive has no index or key. ActionConfig has a 20-character text named
// after many of the action fields, such as Subject and DateDue.
QList<TableDefinition> actionTables()
{
    // ActionConfig and ActionKeywords have no primary key; the one index of ActionKeywords covers
    // FieldName, then KeyWord. ActionQueries pairs each of its four dates with an Upper date and
    // an Operator integer. Actions has both an ordinary index and its primary key on ActionNumber,
    // and ordinary indexes on Assignee, Originator and ReferenceID.
    return {
        Table("ActionArchive")
            .longInt("ActionID")
            .longInt("ActionNumber")
            .text("Assignee", 50)
            .text("AssigneeID", 50)
            .text("Subject", 40)
            .text("Originator", 50)
            .text("OriginatorID", 50)
            .date("DateOpened")
            .date("DateDue")
            .date("DateCompleted")
            .date("DateRejected")
            .date("DateClosed")
            .text("Priority", 40)
            .memo("Description")
            .memo("Result")
            .text("Category", 40)
            .text("ReferenceID", 50)
            .text("Reference", 40)
            .integer("Reviewed")
            .integer("ActionType")
            .text("Flags", 255),

        Table("ActionAttachments")
            .counter("AttachmentID")
            .longInt("ActionID")
            .text("Description", 50)
            .text("URL", 255)
            .integer("AttachmentType")
            .text("EncodeType", 80)
            .memo("Flags")
            .binary("AttachmentData")
            .index("ActionID", "+ActionID")
            .primaryKey("AttachmentID", "+AttachmentID"),

        Table("ActionConfig")
            .text("DBID", 50)
            .text("DatasetName", 40)
            .text("Version", 10)
            .text("AppVersion", 10)
            .text("CompanyName", 50)
            .text("Action", 20)
            .text("ActionNumber", 20)
            .text("Originator", 20)
            .text("Assignee", 20)
            .text("Category", 20)
            .text("Priority", 20)
            .text("Reference", 20)
            .text("DateOpened", 20)
            .text("DateDue", 20)
            .text("DateCompleted", 20)
            .text("DateRejected", 20)
            .text("DateClosed", 20)
            .text("Subject", 20)
            .text("Description", 20)
            .text("Result", 20)
            .boolean("UseUserConnection")
            .text("UserConnection", 255)
            .longInt("DetailReportID")
            .integer("EventLogging")
            .integer("ArchiveDeleted")
            .text("Archive", 255)
            .text("SetupLocation", 255)
            .longInt("DueDays")
            .integer("GridLayoutKey")
            .text("Flags", 255)
            .text("NotifyFlags", 255)
            .text("NotifyEmail", 80)
            .text("SMTPHost", 80)
            .boolean("SMTPDefault")
            .boolean("AutoEmail")
            .text("AttachmentPath", 255)
            .text("AttachmentURL", 255)
            .integer("AttachmentMode")
            .text("RequiredFields", 255)
            .text("RestrictedFields", 255),

        Table("ActionEvents")
            .counter("EventID")
            .integer("EventType")
            .date("EventDate")
            .text("UserID", 50)
            .text("Description", 255)
            .longInt("Reference")
            .primaryKey("EventID", "+EventID"),

        Table("ActionGroups")
            .counter("GroupID")
            .text("Access", 255)
            .text("GroupName", 40)
            .primaryKey("GroupID", "+GroupID"),

        Table("ActionKeywords")
            .text("FieldName", 20)
            .text("KeyWord", 40)
            .index("FieldName", "+FieldName;+KeyWord"),

        Table("ActionProfiles")
            .text("UserID", 50)
            .longInt("GroupID")
            .text("GridActions", 255)
            .longInt("QueryID")
            .longInt("DetailReportID")
            .integer("EmailSystem")
            .integer("EmailFormat")
            .boolean("SpellCheckValidated")
            .boolean("PromptDelete")
            .boolean("PromptNewKeyword")
            .boolean("PromptSave")
            .text("Flags", 255)
            .boolean("AutoNotify")
            .integer("AutoNotifyInterval")
            .longInt("AutoNotifyQueryID")
            .integer("NotifyIcon")
            .boolean("AlertHighlight")
            .integer("AlertDays")
            .integer("DefaultDueDays")
            .text("SortClause", 255)
            .integer("PageSize")
            .boolean("VersionSensing")
            .primaryKey("UserID", "+UserID"),

        Table("ActionQueries")
            .counter("QueryID")
            .text("QueryName", 40)
            .text("OwnerID", 50)
            .longInt("GroupID")
            .text("Assignee", 50)
            .text("AssigneeID", 50)
            .text("Originator", 50)
            .text("OriginatorID", 50)
            .text("Subject", 40)
            .text("Result", 40)
            .text("Description", 40)
            .text("Priority", 40)
            .text("Category", 40)
            .date("DateOpened")
            .date("DateOpenedUpper")
            .date("DateDue")
            .date("DateDueUpper")
            .date("DateCompleted")
            .date("DateCompletedUpper")
            .date("DateClosed")
            .date("DateClosedUpper")
            .boolean("ApplyStatus")
            .integer("Status")
            .integer("DueDays")
            .integer("AssignedTo")
            .integer("AvailableTo")
            .integer("AssigneeOperator")
            .integer("OriginatorOperator")
            .integer("SubjectOperator")
            .integer("PriorityOperator")
            .integer("CategoryOperator")
            .integer("DateOpenedOperator")
            .integer("DateDueOperator")
            .integer("DateCompletedOperator")
            .integer("DateClosedOperator")
            .integer("QueryType")
            .boolean("WorkingQuery")
            .memo("SQL")
            .text("Flags", 255)
            .index("OwnerID", "+OwnerID")
            .primaryKey("QueryID", "+QueryID"),

        Table("ActionReferences")
            .text("ReferenceID", 50)
            .text("DatasetName", 40)
            .text("ConnectInfo", 255)
            .primaryKey("ReferenceID", "+ReferenceID"),

        Table("ActionReports")
            .counter("ReportID")
            .text("Title", 50)
            .text("Description", 255)
            .text("Filename", 255)
            .text("FormNumber", 50)
            .boolean("CurrentRecord")
            .integer("DataType")
            .boolean("SumOption")
            .integer("GroupOption")
            .boolean("Graph")
            .integer("GraphType")
            .primaryKey("ReportID", "+ReportID"),

        Table("Actions")
            .counter("ActionID")
            .longInt("ActionNumber")
            .text("Assignee", 50)
            .text("AssigneeID", 50)
            .text("Subject", 80)
            .text("Originator", 50)
            .text("OriginatorID", 50)
            .date("DateOpened")
            .date("DateDue")
            .date("DateCompleted")
            .date("DateRejected")
            .date("DateClosed")
            .text("Priority", 40)
            .memo("Description")
            .memo("Result")
            .text("Category", 40)
            .text("ReferenceID", 50)
            .text("Reference", 40)
            .integer("Reviewed")
            .integer("ActionType")
            .text("Flags", 255)
            .boolean("Alert")
            .index("ActionID", "+ActionNumber")
            .primaryKey("ActionNumber", "+ActionNumber")
            .index("Assignee", "+Assignee")
            .index("Originator", "+Originator")
            .index("ReferenceID", "+ReferenceID"),
    };
}

// The document, manual, revision and approval tables. Most call their primary key "PrimaryKey",
// and several also carry an ordinary index on the same column: ZADGroups on GroupID, ZADReporting
// on ReportID, Documents on DocumentID, Manuals on ManualID, and Revisions on RevisionID.
// ApprovalRouting, ZADConfig, ZADKeywords and the four Config tables have no primary key.
QList<TableDefinition> databaseTables()
{
    // ManualContents, Owners and Routing key on pairs of text IDs. Personals and Revisions place
    // their counters, ReleaseID and RevisionID, after other fields, so field order is not key
    // order. DocumentQuerys declares "ownerid" in lower case; the case-insensitive lookups still
    // find it as OwnerID.
    return {
        Table("ApprovalRouting")
            .longInt("RevID")
            .text("UserID", 50)
            .single("ListOrder")
            .date("DateApproved")
            .memo("Notes")
            .longInt("ApprovalStatus")
            .text("ApprovedBy", 50)
            // The approver's name, kept when the account is deleted; files made before it
            // get the field then (vuvIVURevision::keepApproverNames).
            .text("ApproverName", 50)
            .index("RevID", "+RevID")
            .index("UserID", "+UserID"),

        Table("ZADConfig")
            .text("DatabaseVersion", 50)
            .text("CompanyName", 50)
            .text("DBID", 50)
            .text("ProgramOptions", 50)
            .boolean("ExternalActionSystem")
            .text("UserDBLocation", 50)
            .longInt("Originator")
            .text("OriginatorID", 50)
            .text("OwnerRights", 50)
            .text("DataSetName", 50)
            .index("OriginatorID", "+OriginatorID")
            .index("ReferenceID", "+DBID"),

        Table("ZADGroups")
            .counter("GroupID")
            .text("GroupName", 50)
            .text("Access", 255)
            .index("GroupID", "+GroupID")
            .primaryKey("PrimaryKey", "+GroupID"),

        Table("ZADKeywords")
            .text("FieldName", 50)
            .text("Keyword", 50)
            .index("Keyword", "+Keyword")
            .index("KeywordType", "+FieldName"),

        Table("ZADProfiles")
            .text("UserID", 50)
            .text("UserName", 50)
            .longInt("GroupID")
            .text("ManSettings", 255)
            .text("DocSettings", 255)
            .text("UserSettings", 255)
            .text("UserOptions", 50)
            .longInt("ManQueryID")
            .longInt("DocQueryID")
            .longInt("UserQueryID")
            .index("DocQueryID", "+DocQueryID")
            .index("ManQueryID", "+ManQueryID")
            .primaryKey("PrimaryKey", "+UserID")
            .index("UserQueryID", "+UserQueryID"),

        Table("ZADReporting")
            .counter("ReportID")
            .text("ReportName", 100)
            .text("ReportDescription", 255)
            .text("ReportLocation", 255)
            .boolean("AutoAll")
            .boolean("AutoPersonal")
            .boolean("AutoDocumentList")
            .boolean("AutoDocument")
            .boolean("AutoManualList")
            .boolean("AutoManual")
            .boolean("AutoUserList")
            .boolean("AutoUser")
            .boolean("AutoRevision")
            .longInt("Filters")
            .boolean("SingleRecord")
            .text("FormNumber", 50)
            .primaryKey("PrimaryKey", "+ReportID")
            .index("ReportID", "+ReportID"),

        Table("DocumentConfig")
            .text("Document", 50)
            .text("DocumentNumber", 50)
            .longInt("DocumentNumberType")
            .text("DocumentTitle", 50)
            .longInt("DocumentTitleType")
            .text("DocUser1", 50)
            .longInt("DocUser1Type")
            .text("DocUser2", 50)
            .longInt("DocUser2Type")
            .text("DocUser3", 50)
            .longInt("DocUser3Type")
            .text("DocUser4", 50)
            .longInt("DocUser4type")
            .text("DocumentNotes", 50)
            .longInt("DocumentNotesType")
            .text("Secured", 50)
            .longInt("SecuredType")
            .text("Owner", 50)
            .text("Approver", 50)
            .text("DataSetName", 50),

        Table("DocumentQuerys")
            .counter("QueryID")
            .text("QueryName", 50)
            .longInt("DocType")
            .longInt("AvailableTo")
            .text("ownerid", 50)
            .longInt("WithRev")
            .longInt("GroupID")
            .text("Field1", 50)
            .text("Field1Key", 50)
            .text("Field2", 50)
            .text("Field2Key", 50)
            .text("Field3", 50)
            .text("Field3Key", 50)
            .text("Field4", 50)
            .text("Field4Key", 50)
            .text("Field5", 50)
            .text("Field5Key", 50)
            .text("Field6", 50)
            .text("Field6Key", 50)
            .text("Rev1", 50)
            .text("Rev1Key", 50)
            .text("Rev2", 50)
            .text("Rev2Key", 50)
            .text("Rev3", 50)
            .text("Rev3Key", 50)
            .text("Rev4", 50)
            .text("Rev4Key", 50)
            .text("Rev5", 50)
            .text("Rev5Key", 50)
            .text("ManualFilterID", 50)
            .text("UserFilterID", 50)
            .memo("AccessFilterString")
            .memo("CrystalFilterString")
            .longInt("AssignedTo")
            .boolean("WorkingQuery")
            .index("Field1Key", "+Field1Key")
            .index("Field2Key", "+Field2Key")
            .index("Field3Key", "+Field3Key")
            .index("Field4Key", "+Field4Key")
            .index("Field5Key", "+Field5Key")
            .index("Field6Key", "+Field6Key")
            .index("GroupID", "+GroupID")
            .index("ManFilterID", "+ManualFilterID")
            .primaryKey("PrimaryKey", "+QueryID")
            .index("Rev1Key", "+Rev1Key")
            .index("Rev2Key", "+Rev2Key")
            .index("Rev3Key", "+Rev3Key")
            .index("Rev4Key", "+Rev4Key")
            .index("Rev5Key", "+Rev5Key")
            .index("UserFilterID", "+UserFilterID"),

        Table("Documents")
            .counter("ID")
            .text("DocumentID", 50)
            .text("DocumentNumber", 50)
            .text("DocumentTitle", 255)
            .text("RevisionLevel", 50)
            .date("EffectiveDate")
            .text("DocUser1", 50)
            .text("DocUser2", 50)
            .text("DocUser3", 50)
            .text("DocUser4", 50)
            .memo("DocumentNotes")
            .boolean("SecurityLevel")
            .longInt("CurrentRevID")
            .text("OwnerID", 50)
            .text("OwnerName", 50)
            .boolean("Controlled")
            .text("Location", 255)
            .index("CurrentRevID", "+CurrentRevID")
            .index("DocumentID", "+DocumentID")
            .index("ID", "+ID")
            .primaryKey("PrimaryKey", "+DocumentID")
            // The document list in its first order: its keys read from this index alone, with
            // the field that keeps secured documents from those who are not super users.
            .speedIndex("SpeedTitle", "+DocumentTitle;+SecurityLevel"),

        Table("ManualConfig")
            .text("Manual", 50)
            .text("ManualName", 50)
            .longInt("ManualNameType")
            .text("ManUser1", 50)
            .longInt("ManUser1Type")
            .text("ManUser2", 50)
            .longInt("ManUser2Type")
            .text("ManUser3", 50)
            .longInt("ManUser3Type")
            .text("ManUser4", 50)
            .longInt("ManUser4Type")
            .text("ManUserMemo", 50)
            .longInt("ManUserMemoType")
            .text("DataSetName", 50),

        Table("ManualContents")
            .text("ManualID", 50)
            .text("DocumentID", 50)
            .dbl("Position")
            .index("DocumentID", "+DocumentID")
            .index("ManualID", "+ManualID")
            .primaryKey("PrimaryKey", "+ManualID;+DocumentID"),

        Table("ManualQuerys")
            .counter("QueryID")
            .text("QueryName", 50)
            .text("Field1", 50)
            .text("Field1Key", 50)
            .text("Field2", 50)
            .text("Field2Key", 50)
            .text("Field3", 50)
            .text("Field3Key", 50)
            .text("Field4", 50)
            .text("Field4Key", 50)
            .text("Field5", 50)
            .text("Field5Key", 50)
            .longInt("AvailableTo")
            .longInt("GroupID")
            .text("OwnerID", 50)
            .longInt("AssignedTo")
            .boolean("WorkingQuery")
            .primaryKey("PrimaryKey", "+QueryID"),

        Table("Manuals")
            .counter("ID")
            .text("ManualID", 50)
            .text("ManualName", 255)
            .text("ManUser1", 50)
            .text("ManUser2", 50)
            .text("ManUser3", 50)
            .text("ManUser4", 50)
            .memo("ManUserMemo")
            .index("ID", "+ID")
            .index("ManualID", "+ManualID")
            .primaryKey("PrimaryKey", "+ManualID"),

        Table("Owners")
            .text("DocumentID", 50)
            .text("UserID", 50)
            .primaryKey("PrimaryKey", "+DocumentID;+UserID")
            // The documents a user owns (the main window's tree).
            .speedIndex("SpeedUserID", "+UserID"),

        Table("Personals")
            .text("UserID", 50)
            .text("DocumentID", 50)
            .text("ManualID", 50)
            .longInt("RevisionID")
            .boolean("HardCopy")
            .text("CopyNumber", 50)
            .counter("ReleaseID")
            .index("DocumentID", "+DocumentID")
            .index("ManualID", "+ManualID")
            .primaryKey("PrimaryKey", "+ReleaseID")
            .index("UserID", "+UserID"),

        Table("RevisionConfig")
            .text("Revision", 50)
            .text("RevisionLevel", 50)
            .longInt("RevisionLevelType")
            .text("EffectiveDate", 50)
            .longInt("EffectiveDateType")
            .text("RevUser1", 50)
            .longInt("RevUser1Type")
            .text("RevUser2", 50)
            .longInt("RevUser2Type")
            .text("ChangeDescription", 50)
            .longInt("ChangeDescriptionType")
            .text("Location", 50)
            .longInt("LocationType")
            .text("DataSetName", 50),

        Table("Revisions")
            .text("DocumentID", 50)
            .text("RevisionLevel", 50)
            .date("EffectiveDate")
            .text("RevUser1", 50)
            .text("RevUser2", 50)
            .memo("ChangeDescription")
            .longInt("RevisionStatus")
            .longInt("RoutingStatus")
            .text("ResponsibleID", 50)
            .counter("RevisionID")
            .memo("Location")
            .index("DocumentID", "+DocumentID")
            .primaryKey("PrimaryKey", "+RevisionID")
            .index("ResponsibleID", "+ResponsibleID")
            .index("RevID", "+RevisionID"),

        Table("Routing")
            .text("UserID", 50)
            .text("DocumentID", 50)
            .single("ListOrder")
            .primaryKey("PrimaryKey", "+UserID;+DocumentID")
            // A document's approvers in their order (the document window, routing).
            .speedIndex("SpeedDocumentID", "+DocumentID;+ListOrder"),
    };
}

// The user tables. UserConfig holds texts User00 to User11 and integers TypeUser00 to TypeUser11,
// and has no key. Users keys on UserID and indexes LoginID and UserName; its counter ID has no
// index.
QList<TableDefinition> userTables()
{
    // UserQueries carries three sets of twelve: User00 to User11 texts, User00Upper to User11Upper
    // texts, both 40 long, and User00Operator to User11Operator integers. UserProfiles keys on
    // UserID and UserQueries on QueryID. UserKeywords, like ActionKeywords, has one index on
    // FieldName, then KeyWord.
    return {
        Table("UserConfig")
            .text("DBID", 50)
            .text("DatasetName", 40)
            .text("Version", 10)
            .text("UserName", 20)
            .text("Alias", 20)
            .text("Title", 20)
            .text("UserNotes", 20)
            .text("Password", 20)
            .text("Email", 20)
            .texts12("User", "", 20)
            .integers12("TypeUser", "")
            .longInt("DetailReportID")
            .integer("GridLayoutKey")
            .text("Flags", 255)
            .boolean("RequirePasswordChange"),

        Table("UserKeywords")
            .text("FieldName", 20)
            .text("KeyWord", 40)
            .index("FieldName", "+FieldName;+KeyWord"),

        Table("UserProfiles")
            .text("UserID", 50)
            .longInt("GroupID")
            .text("GridUsers", 255)
            .longInt("QueryID")
            .longInt("DetailReportID")
            .text("Flags", 255)
            .text("SortClause", 255)
            .integer("PageSize")
            .primaryKey("UserID", "+UserID"),

        Table("UserQueries")
            .counter("QueryID")
            .text("QueryName", 40)
            .text("OwnerID", 50)
            .longInt("GroupID")
            .integer("AvailableTo")
            .text("UserName", 50)
            .text("Alias", 50)
            .text("Email", 80)
            .text("Title", 40)
            .text("UserNotes", 40)
            .texts12("User", "", 40)
            .texts12("User", "Upper", 40)
            .integers12("User", "Operator")
            .integer("QueryType")
            .boolean("WorkingQuery")
            .memo("SQL")
            .text("Flags", 255)
            .index("OwnerID", "+OwnerID")
            .primaryKey("QueryID", "+QueryID"),

        Table("UserReports")
            .counter("ReportID")
            .text("Title", 50)
            .text("Description", 255)
            .text("Filename", 255)
            .text("FormNumber", 50)
            .boolean("CurrentRecord")
            .integer("DataType")
            .boolean("SumOption")
            .integer("GroupOption")
            .boolean("Graph")
            .integer("GraphType")
            .primaryKey("ReportID", "+ReportID"),

        // Password holds a salted Argon2id hash in its text form, hence 128 characters.
        Table("Users")
            .counter("ID")
            .text("UserID", 50)
            .text("UserName", 50)
            .text("Alias", 50)
            .text("Title", 50)
            .text("Password", 128)
            .text("Email", 80)
            .texts12("User", "", 40)
            .boolean("PasswordChangeRequired")
            .text("LoginID", 25)
            .memo("UserNotes")
            .text("Flags", 255)
            .index("LoginID", "+LoginID")
            .primaryKey("UserID", "+UserID")
            .index("UserName", "+UserName"),
    };
}

} // namespace

const QList<TableDefinition> &SchemaDefinition::tables()
{
    // Built on the first call, which the language makes happen once even when several threads call
    // at the same time. The order is action, document, then user tables, and the same list is
    // returned from then on, so references and pointers into it stay valid for the rest of the
    // program.
    static const QList<TableDefinition> all = actionTables() + databaseTables() + userTables();
    return all;
}

const TableDefinition *SchemaDefinition::table(const QString &tableName)
{
    // A linear search that ignores case, so table("actions") finds Actions; the result is nullptr
    // when no table has the name. No two table names in the list differ only in case, so the first
    // match is the only one.
    for (const TableDefinition &t : tables()) {
        if (t.name.compare(tableName, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}
