#pragma once

#include "platform/ui/FileDialogs.h"

#include <QList>
#include <QStringList>

/// Answers the file choosers from a script of paths ("" for Cancel), with the filter chosen in a
/// save chooser, and records each call. A chooser that was not expected fails the running test
/// and is cancelled.
class ScriptedFileDialogs : public FileDialogs
{
public:
    struct Call
    {
        bool save;
        QString caption, folder, filter;
    };

    ~ScriptedFileDialogs() override;

    /// The next chooser answers `path`; a save chooser that asks which filter was chosen is
    /// told `filter`.
    ScriptedFileDialogs &answer(const QString &path, const QString &filter = {});

    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter, QString *selectedFilter = nullptr,
                         Replacing replacing = Replacing::Ask) override;

    const QList<Call> &calls() const { return m_calls; }

private:
    struct Answer
    {
        QString path, filter;
    };
    Answer next(Call call);

    QList<Answer> m_answers;
    QList<Call> m_calls;
};
