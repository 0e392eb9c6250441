/*
 * Answers open and save choosers from a queue of path and filter pairs, taken in order whatever
 * the caption. Each call is logged before it is answered. Answers still left when the script is
 * destroyed fail the test.
 */
#include "tests/support/ui/ScriptedFileDialogs.h"

#include <gtest/gtest.h>

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    for (const Answer &answer : m_answers)
        ADD_FAILURE() << "File chooser never shown for: " << answer.path.toStdString();
}

ScriptedFileDialogs &ScriptedFileDialogs::answer(const QString &path, const QString &filter)
{
    m_answers.append({path, filter});
    return *this;
}

QString ScriptedFileDialogs::openFileName(QWidget *, const QString &caption, const QString &folder,
                                          const QString &filter)
{
    // An open chooser also takes the next answer, and its filter is ignored.
    return next({false, caption, folder, filter}).path;
}

QString ScriptedFileDialogs::saveFileName(QWidget *, const QString &caption, const QString &folder,
                                          const QString &filter, QString *selectedFilter, Replacing)
{
    const Answer answer = next({true, caption, folder, filter});
    // Written only when the caller asked which filter was chosen.
    if (selectedFilter)
        *selectedFilter = answer.filter;
    return answer.path;
}

ScriptedFileDialogs::Answer ScriptedFileDialogs::next(Call call)
{
    m_calls.append(call);
    if (m_answers.isEmpty()) {
        ADD_FAILURE() << "Unexpected file chooser: " << call.caption.toStdString();
        // A default Answer, whose empty path callers read as Cancel.
        return {};
    }
    return m_answers.takeFirst();
}
