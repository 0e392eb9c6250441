#pragma once

#include "platform/ui/FileDialogs.h"

#include <QList>
#include <QStringList>

/// Answers the file choosers from a script of paths ("" for Cancel) and records each call.
/// A chooser that was not expected fails the running test and is cancelled.
class ScriptedFileDialogs : public FileDialogs
{
public:
    struct Call
    {
        bool save;
        QString caption, folder, filter;
    };

    ~ScriptedFileDialogs() override;

    /// The next chooser answers `path`.
    ScriptedFileDialogs &answer(const QString &path);

    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;

    const QList<Call> &calls() const { return m_calls; }

private:
    QString next(Call call);

    QStringList m_answers;
    QList<Call> m_calls;
};
