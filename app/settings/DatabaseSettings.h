#pragma once

#include "app/common/FieldLabels.h"
#include "app/common/StoredChanges.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class DataConfig;
class DataError;
class vuvIVU;

/// True when `session` is open with a logged-in super user or administrator: the only users
/// who may see and change the database's settings.
bool MayChangeSettings(const vuvIVU *session);

/// The refusal (3197) of an apply that would store the settings `conflicts`, which another
/// session stored since with other values: names them by `caption`, with their values in
/// `stored`, and tells that the user's values are still on the page.
DataError changedSettingsRefusal(const QStringList &conflicts, const QVariantMap &stored,
                                 const ColumnCaption &caption);

/// One owner right: what the owners of a document may do on it.
struct OwnerRight
{
    qint16 number;
    QString text;
    bool granted;
};

/// The document options: uncontrolled documents, the order of documents in manuals, and the
/// owners' rights.
struct DocumentOptions
{
    bool allowUncontrolled = false;
    /// Documents within a manual sorted by number (else by title).
    bool sortByNumber = false;
    QList<OwnerRight> ownerRights;
};

/// When actions are sent (the application options 8 and 9).
enum class ActionSending { Always, UserDecides, Never };

/// The action options: when actions are sent, and on which events.
struct ActionOptions
{
    ActionSending sending = ActionSending::Never;
    bool notifyHardCopyHolders = false;
    bool notifyPersonalListUsers = false;
    bool notifyApprovers = false;
};

/// Who is recorded as the originator of the actions the program sends.
enum class Originator { GeneratingUser = 0, ThisUser = 1, None = 2 };

/// Where users and actions live, and the actions' originator.
struct UserActionSettings
{
    bool external = false;
    QString location;
    /// None when the stored value is none of the three.
    std::optional<Originator> originator;
    /// The user of Originator::ThisUser; empty for none.
    QString originatorID;
};

/// A switch of the user and action data set (vuvIVU::SwitchUserDataSet).
struct UserDataSetSwitch
{
    bool external = false;
    /// The external data set's file; not used to switch back.
    QString path;
    QString superUserID;
};

/// The settings that all users of the open database share, as the settings window shows and
/// changes them: the session's held configuration rows (`ZADConfig`, `DocumentConfig`,
/// `ManualConfig`, `RevisionConfig` and the user data set's `UserConfig`), the application
/// options and the owner rights.
///
/// The readers give what the held rows hold. The setters put values into the held rows only;
/// they must run inside apply(), which stores them. The data server refuses every change to a
/// user who is no super user or administrator.
class DatabaseSettings
{
public:
    explicit DatabaseSettings(vuvIVU &session);

    vuvIVU &session() const { return m_session; }

    /// True when the users and actions come from an external data set.
    bool externalUserDataSet() const;

    QString companyName() const;
    void setCompanyName(const QString &name);

    /// The caption held in `column` of the row of `table`; empty when there is none.
    QString caption(LabelTable table, const QString &column) const;
    /// Holds `text` as the caption; an empty text as none.
    void setCaption(LabelTable table, const QString &column, const QString &text);
    /// The type code held for the user's own field n (0 to 11), as stored.
    QVariant userFieldType(int n) const;
    void setUserFieldType(int n, int code);

    /// The document options, with one owner right for each description the session lists
    /// (from 1 until the first empty one), granted as configured for the database (a super
    /// user's own blanket rights play no part).
    DocumentOptions documentOptions() const;
    /// Holds the options and rights. Forbidding uncontrolled documents makes every document
    /// controlled at once (within the apply).
    void setDocumentOptions(const DocumentOptions &options);

    /// The action options; a stored option 9 without option 8 reads as never sending.
    ActionOptions actionOptions() const;
    void setActionOptions(const ActionOptions &options);

    UserActionSettings userActionSettings() const;
    /// Holds the external data set's location and the originator: `Originator` 1 with
    /// `originatorID`, and 0 with no originator when ThisUser comes without one; 0 and 2 keep
    /// the stored originator's user. The data set itself changes only by a switch (apply).
    void setUserActionSettings(const UserActionSettings &settings);

    /// Reads the five held rows again as stored, so that a page shows what is stored now and
    /// not what the session read before. Changes held and not stored stay.
    void refresh();

    /// Reads the five held rows again, then runs `store` (readers and setters of this class),
    /// then stores the five held rows (in the order `ZADConfig`, `DocumentConfig`,
    /// `ManualConfig`, `RevisionConfig`, `UserConfig`) and makes `change` when one is given, all
    /// in one transaction of the database: `store` sees what is stored now, and what other
    /// sessions stored stays unless `store` sets another value. Everything is stored, or, on
    /// any failure (thrown), nothing, and the held rows are the stored ones again. (An external
    /// data set's `UserConfig` is another file: it holds no changes, since the pages of the users'
    /// labels are not offered then.)
    void apply(const std::function<void()> &store,
               const std::optional<UserDataSetSwitch> &change = std::nullopt);

private:
    DataConfig &config(LabelTable table) const;
    DataConfig &databaseConfig() const;
    QList<DataConfig *> heldRows() const;

    vuvIVU &m_session;
};
