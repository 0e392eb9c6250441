#pragma once

#include "platform/ui/MessageService.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class DataError;
class QWidget;

/// How a record window (document, manual, user, revision) stands against other users who change
/// its record meanwhile. The window keeps the values it loaded, by column, in the form it shows
/// them ("" for Null): a save hands them to the data server as the values read, which writes
/// only the fields changed against them and refuses (3197) a changed field that another user
/// stored since. What a save stored becomes the values loaded.
///
/// After such a refusal the window keeps its user's typing: takeStoredValues() takes the record
/// as it is stored now into the values loaded, so that the next save is a deliberate one over
/// what the user has now been shown, and storedChangesRefusal() tells which fields another user
/// changed, with their stored values.

/// The caption of a column, as the window shows it.
using ColumnCaption = std::function<QString(const QString &column)>;

/// Takes `stored` (the record as it is stored now) into `loaded` (what the window loaded, by
/// column) for every column of `columns` that another user changed: a field the window's user
/// left as loaded shows the stored value in `shown` too, one the user changed keeps the user's
/// value. Returns the columns both changed, in the order of `columns`.
QStringList takeStoredValues(QVariantMap &loaded, QVariantMap &shown, const QVariantMap &stored,
                             const QStringList &columns);

/// The fields `conflicts` by their captions, each with its value in `stored`, a line each.
QString storedValuesText(const QStringList &conflicts, const QVariantMap &stored,
                         const ColumnCaption &caption);

/// The saves of one record window's record by this program: a window may be one of several of
/// the same record (a document opened from the list and from the personal list), so a change
/// refused because the record was changed meanwhile tells whether another window of this
/// program stored it. Kept per process, on the window's thread.
class OwnSaves
{
public:
    /// The window shows the record `record` ("Documents/<DocumentID>") as stored now: loaded,
    /// or with the values another save stored taken in.
    void loaded(const QString &record);
    /// The window stored its record now.
    void stored();
    /// The window's save was refused and it took in the values stored meanwhile, as loaded
    /// now: whether another window of this program had stored them.
    bool takenIn();

private:
    QString m_record;
    quint64 m_mark = 0;
};

/// The refusal `refusal` (3197) told again with the fields `conflicts` by their captions and
/// their values in `stored`, and that the user's changes are still in the window. Where
/// `storedElsewhere` (OwnSaves), another window of this program stored the change; otherwise,
/// where another program of the user's own account has the database at `databasePath` open
/// (WorkstationLock::otherHoldersOfThisAccount), the change may have been his own, and that
/// program is named.
DataError storedChangesRefusal(const DataError &refusal, const QStringList &conflicts,
                               const QVariantMap &stored, const ColumnCaption &caption,
                               const QString &databasePath, bool storedElsewhere);

/// A value as the refusal shows it: "(empty)" for none, Yes or No, dates as short dates.
QString storedValueText(const QVariant &value);

/// A record window's save: true when it stored the edits; false with `refusal` empty when the
/// user cancelled it (in a question of the save) or its refusal was told already (saveRefusal),
/// else with the refusal's text, not told yet.
using RecordSave = std::function<bool(QString &refusal)>;

/// The refusal of a record window's save that `error` ended, for its RecordSave: the error's
/// description; empty where the database was lost under the save (MessageService::tellsLoss),
/// which the program told then with what became of the windows: no question is asked whose
/// answer could not be kept.
QString saveRefusal(MessageService &messages, QWidget *window, const std::exception &error);

/// Runs `save` and tells its refusal with `icon` over `window`. True when it stored the edits.
bool saveAndTell(MessageService &messages, QWidget *window, MsgIcon icon, const RecordSave &save);

/// Runs `save` when a record window closes: true when the window may close, because the edits
/// were stored or because the user, asked in the one message that tells the refusal, agreed to
/// lose them; false when the save was cancelled or the user keeps the window.
bool saveBeforeClosing(MessageService &messages, QWidget *window, const RecordSave &save);
