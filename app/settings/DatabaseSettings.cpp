/*
 * Reads and writes the database-wide settings through the session: five held configuration rows,
 * the application options and the owner rights. The readers take values from the held rows, and
 * the setters only change those rows in memory. apply() then refreshes the rows, runs the page's
 * store callback, updates every row and, when asked, switches the user data set, all in one
 * transaction. If anything throws, apply() cancels the held updates. MayChangeSettings is the gate
 * before any of this, and changedSettingsRefusal is the message for a conflicting apply.
 */
#include "app/settings/DatabaseSettings.h"

#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/DataError.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"

bool MayChangeSettings(const vuvIVU *session)
{
    // A null session, data server or connection gives false before any profile is read, and a
    // missing profile gives false too. Either the super user flag or the administrator flag is
    // enough.
    if (!session || !session->DataServer() || !session->DataServer()->Connection())
        return false;
    const std::shared_ptr<LoginProfile> profile = session->DataServer()->Profile();
    return profile && (profile->SuperUser() || profile->Administrator());
}

DataError changedSettingsRefusal(const QStringList &conflicts, const QVariantMap &stored,
                                 const ColumnCaption &caption)
{
    // The message puts the conflicting settings, with their stored values, between two fixed
    // paragraphs, separated by CRLF pairs.
    return DataError(EngineError::WriteConflict, QStringLiteral("DatabaseSettings.apply"),
                     QStringLiteral("Another user changed these settings since this page "
                                    "showed them, so your changes were not applied. Stored "
                                    "now:\r\n\r\n") +
                         storedValuesText(conflicts, stored, caption) +
                         QStringLiteral("\r\n\r\nYour changes are still on the page: applying "
                                        "again stores them in place of these values."));
}

DatabaseSettings::DatabaseSettings(vuvIVU &session) : m_session(session) {}

DataConfig &DatabaseSettings::databaseConfig() const
{
    return *m_session.DataServer()->Config();
}

DataConfig &DatabaseSettings::config(LabelTable table) const
{
    // LabelTable::User breaks out to the main user's row after the switch, as does any value that
    // matches no case.
    switch (table) {
    case LabelTable::Document:
        return *m_session.Document()->DataServer()->Config();
    case LabelTable::Manual:
        return *m_session.Manual()->DataServer()->Config();
    case LabelTable::Revision:
        return *m_session.Revision()->DataServer()->Config();
    case LabelTable::User:
        break;
    }
    return *m_session.MainUser()->DataServer()->Config();
}

QList<DataConfig *> DatabaseSettings::heldRows() const
{
    // This order is the order in which apply() updates the rows and, on failure, cancels them.
    return {&databaseConfig(), &config(LabelTable::Document), &config(LabelTable::Manual),
            &config(LabelTable::Revision), &config(LabelTable::User)};
}

bool DatabaseSettings::externalUserDataSet() const
{
    return databaseConfig().value(QStringLiteral("ExternalActionSystem")).toBool();
}

QString DatabaseSettings::companyName() const
{
    return databaseConfig().Label(QStringLiteral("CompanyName"));
}

void DatabaseSettings::setCompanyName(const QString &name)
{
    databaseConfig().setValue(QStringLiteral("CompanyName"), textOrNull(name));
}

QString DatabaseSettings::caption(LabelTable table, const QString &column) const
{
    return config(table).Label(column);
}

void DatabaseSettings::setCaption(LabelTable table, const QString &column, const QString &text)
{
    config(table).setValue(column, textOrNull(text));
}

QVariant DatabaseSettings::userFieldType(int n) const
{
    return config(LabelTable::User).value(userFieldColumn(n, QStringLiteral("TypeUser")));
}

void DatabaseSettings::setUserFieldType(int n, int code)
{
    config(LabelTable::User).setValue(userFieldColumn(n, QStringLiteral("TypeUser")), code);
}

DocumentOptions DatabaseSettings::documentOptions() const
{
    DocumentOptions options;
    options.allowUncontrolled = m_session.AppOption(aoAllowUncontolledDocuments);
    options.sortByNumber = m_session.AppOption(aoDocSortByNum);
    // The loop has no upper bound and stops at the first n whose description is empty, so
    // descriptions for 1 to 3 yield three rights.
    for (qint16 n = 1;; ++n) {
        const QString text = m_session.orDescription(n);
        if (text.isEmpty())
            break;
        options.ownerRights.append(
            {n, text, m_session.OwnerAccess(eOwnerRight(n), vuvIVU::ConfiguredOwnerRight)});
    }
    return options;
}

void DatabaseSettings::setDocumentOptions(const DocumentOptions &options)
{
    m_session.SetAppOption(aoAllowUncontolledDocuments, options.allowUncontrolled);
    // This UPDATE runs on the connection at once, while the held-row setters wait for Update() in
    // apply().
    if (!options.allowUncontrolled)
        m_session.DataServer()->Connection()->Execute(
            QStringLiteral("UPDATE Documents SET Controlled = -1"));
    m_session.SetAppOption(aoDocSortByNum, options.sortByNumber);
    for (const OwnerRight &right : options.ownerRights)
        m_session.SetOwnerAccess(right.number, right.granted);
}

ActionOptions DatabaseSettings::actionOptions() const
{
    ActionOptions options;
    // With option 8 on, option 9 picks the mode: 9 on gives UserDecides and 9 off gives Always.
    if (m_session.AppOption(aoSendActions))
        options.sending = m_session.AppOption(aoUserDecision) ? ActionSending::UserDecides
                                                              : ActionSending::Always;
    options.notifyHardCopyHolders = m_session.AppOption(aoNotifyHCUsers);
    options.notifyPersonalListUsers = m_session.AppOption(aoNotifyVirtualUsers);
    options.notifyApprovers = m_session.AppOption(aoNotifyApprovalReq);
    return options;
}

void DatabaseSettings::setActionOptions(const ActionOptions &options)
{
    m_session.SetAppOption(aoNotifyHCUsers, options.notifyHardCopyHolders);
    m_session.SetAppOption(aoNotifyVirtualUsers, options.notifyPersonalListUsers);
    m_session.SetAppOption(aoNotifyApprovalReq, options.notifyApprovers);
    // Two flags encode three states: Always stores 8 on and 9 off, UserDecides stores both on, and
    // Never stores both off.
    m_session.SetAppOption(aoSendActions, options.sending != ActionSending::Never);
    m_session.SetAppOption(aoUserDecision, options.sending == ActionSending::UserDecides);
}

UserActionSettings DatabaseSettings::userActionSettings() const
{
    const DataConfig &row = databaseConfig();
    UserActionSettings settings;
    settings.external = externalUserDataSet();
    settings.location = row.Label(QStringLiteral("UserDBLocation"));
    const QVariant originator = row.value(QStringLiteral("Originator"));
    // A null value, or one outside 0 to 2 such as 3 or -1, leaves originator empty.
    if (!isNull(originator) && originator.toInt() >= 0 && originator.toInt() <= 2)
        settings.originator = Originator(originator.toInt());
    settings.originatorID = row.Label(QStringLiteral("OriginatorID"));
    return settings;
}

void DatabaseSettings::setUserActionSettings(const UserActionSettings &settings)
{
    DataConfig &row = databaseConfig();
    row.setValue(QStringLiteral("UserDBLocation"), textOrNull(settings.location));
    // Without an originator, only the location is written, and the stored Originator and
    // OriginatorID stay as they were.
    if (!settings.originator)
        return;
    Originator originator = *settings.originator;
    // For ThisUser the ID is written even when empty, which clears it. An empty ID then stores
    // GeneratingUser (0) instead of 1.
    if (originator == Originator::ThisUser) {
        row.setValue(QStringLiteral("OriginatorID"), textOrNull(settings.originatorID));
        if (settings.originatorID.isEmpty())
            originator = Originator::GeneratingUser;
    }
    row.setValue(QStringLiteral("Originator"), int(originator));
}

void DatabaseSettings::refresh()
{
    for (DataConfig *row : heldRows())
        row->Refresh();
}

void DatabaseSettings::apply(const std::function<void()> &store,
                             const std::optional<UserDataSetSwitch> &change)
{
    try {
        // The transaction is opened before refresh, so the reads, the store callback, every row
        // update and the switch all run inside it. An exception leaves the try block without
        // reaching commit().
        Transaction transaction(*m_session.DataServer()->Connection()->database());
        // Refreshing first makes store() start from what other sessions stored, so only the values
        // the callback sets replace theirs.
        refresh();
        store();
        for (DataConfig *row : heldRows())
            row->Update();
        // The switch runs only when one is pending, after the rows are updated and before the
        // commit.
        if (change)
            m_session.SwitchUserDataSet(change->external, change->path, change->superUserID);
        transaction.commit();
    } catch (...) {
        // Each held row drops its pending changes so that it matches storage again, and then the
        // original exception is rethrown to the caller.
        for (DataConfig *row : heldRows())
            row->CancelUpdate();
        throw;
    }
}
