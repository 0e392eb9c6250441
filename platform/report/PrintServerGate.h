#pragma once

#include "platform/report/PrintServerConnection.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

/// Asks the print server, within PrintServerConnection::patience(), on a print server thread
/// while the window waits with `progress` (its Cancel answers at once), whether it answers,
/// before anything reads its printers through Qt: Qt's print dialogs and printer queries call
/// libcups on the window's thread without a bound, and a print server that stops answering
/// would freeze the program for minutes.
///
/// While the object lives, a print server that did not answer is not asked again: libcups of
/// this thread is pointed at no server, so that Qt offers no printer (a print can still go to
/// a PDF file), and reason() tells why. A print server that answered may stop later, while the
/// print dialog is open: Qt's calls then end within the bound as well, and `sharedWait` shows
/// the wait with a Cancel that ends it at once (PrintServerConnection::boundSharedConnection);
/// from then on the gate points libcups at no server, as for one that did not answer.
/// Gates opened while another lives on this thread ask nothing and take its answer.
class PrintServerGate
{
public:
    explicit PrintServerGate(const ReportProgress &progress = {},
                             PrintServerConnection::Waiting sharedWait = {});
    ~PrintServerGate();
    PrintServerGate(const PrintServerGate &) = delete;
    PrintServerGate &operator=(const PrintServerGate &) = delete;

    /// The user cancelled the question.
    bool cancelled() const { return m_cancelled; }
    /// Why no printer is offered ("the print server <server> does not answer..."); empty
    /// where the print server answered.
    const QString &reason() const { return m_reason; }

    /// The reason of the gate that lives on this thread; empty where none does or its server
    /// answered.
    static QString currentReason();

private:
    /// Points this thread's libcups at no server, for `reason`.
    void pointAtNowhere(const QString &reason);

    PrintServerGate *m_outer;
    bool m_cancelled = false;
    QString m_reason;
    /// The server libcups reached before it was pointed at none.
    QByteArray m_server;
    /// A folder of the program's own, empty: the server pointed at is a socket in it.
    std::optional<QTemporaryDir> m_nowhere;
    /// False once the gate is gone, for what is told of it later.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
