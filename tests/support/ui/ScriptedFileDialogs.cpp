#include "tests/support/ui/ScriptedFileDialogs.h"

#include <gtest/gtest.h>

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    for (const QString &path : m_answers)
        ADD_FAILURE() << "File chooser never shown for: " << path.toStdString();
}

ScriptedFileDialogs &ScriptedFileDialogs::answer(const QString &path)
{
    m_answers.append(path);
    return *this;
}

QString ScriptedFileDialogs::openFileName(QWidget *, const QString &caption, const QString &folder,
                                          const QString &filter)
{
    return next({false, caption, folder, filter});
}

QString ScriptedFileDialogs::saveFileName(QWidget *, const QString &caption, const QString &folder,
                                          const QString &filter)
{
    return next({true, caption, folder, filter});
}

QString ScriptedFileDialogs::next(Call call)
{
    m_calls.append(call);
    if (m_answers.isEmpty()) {
        ADD_FAILURE() << "Unexpected file chooser: " << call.caption.toStdString();
        return {};
    }
    return m_answers.takeFirst();
}
