#pragma once

#include "platform/ui/DialogRunner.h"

#include <QDialog>
#include <QList>
#include <functional>

/// Runs dialogs from a script instead of showing them: each expected dialog is given by a
/// handler that may fill the dialog's controls in and returns its result. A dialog that was
/// not expected fails the running test and is rejected.
class ScriptedDialogs : public DialogRunner
{
public:
    using Handler = std::function<int(QDialog &)>;

    ~ScriptedDialogs() override;

    /// Expects a dialog whose objectName is `name` and runs `handler` on it.
    ScriptedDialogs &expect(const QString &name, Handler handler);
    /// Expects the dialog `name` and gives it `result` without touching it.
    ScriptedDialogs &expect(const QString &name, int result = QDialog::Accepted);

    int exec(QDialog &dialog) override;

    /// The objectNames of the dialogs run so far, in order.
    const QStringList &run() const { return m_run; }
    bool done() const { return m_expected.isEmpty(); }

private:
    struct Expected
    {
        QString name;
        Handler handler;
    };
    QList<Expected> m_expected;
    QStringList m_run;
};
