/*
 * Runs dialogs against a queue of expected objectNames, taken in order. exec pops the head when it
 * matches and applies its handler's result. Any expectation still left fails the test when the
 * script is destroyed.
 */
#include "tests/support/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

ScriptedDialogs::~ScriptedDialogs()
{
    for (const Expected &expected : m_expected)
        ADD_FAILURE() << "Expected dialog never run: " << expected.name.toStdString();
}

ScriptedDialogs &ScriptedDialogs::expect(const QString &name, Handler handler)
{
    m_expected.append({name, std::move(handler)});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expect(const QString &name, int result)
{
    return expect(name, [result](QDialog &) { return result; });
}

int ScriptedDialogs::exec(QDialog &dialog)
{
    m_run.append(dialog.objectName());
    // Only the head is compared, so the right dialog arriving out of order still fails; it is
    // logged in m_run either way.
    if (m_expected.isEmpty() || m_expected.first().name != dialog.objectName()) {
        ADD_FAILURE() << "Unexpected dialog: " << dialog.objectName().toStdString();
        return QDialog::Rejected;
    }
    const Handler handler = m_expected.takeFirst().handler;
    const int result = handler(dialog);
    dialog.setResult(result);
    return result;
}
