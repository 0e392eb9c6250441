#pragma once

#include "platform/files/ShareWait.h"

#include <QDialog>
#include <QString>
#include <chrono>

class QLabel;
class QPushButton;

/// The window shown while the program waits for a call to a file on a network share
/// (WindowWaiter): for a call that moves bytes (a copy), what it has moved and how fast; for a
/// call whose share does not answer, which share and file, what the program was doing, how long
/// it has waited, and "Stop Waiting"; once the call returned, that it answered.
///
/// It is application modal, so nothing else takes input meanwhile, and it cannot be closed
/// otherwise than by its button: Enter gives nothing up, and Escape, which would stop a step
/// in other windows, does nothing here but say so, so that keys pressed while the program seemed
/// to hang give nothing up.
class ShareWaitWindow : public QDialog
{
    Q_OBJECT

public:
    /// For calls made for `step` ("saving WI-102"; may be empty).
    explicit ShareWaitWindow(const QString &step, QWidget *parent = nullptr);

    /// The call `pending` moves bytes: shows them, of the total where it is known, and their
    /// speed. Stop Waiting is not offered: the share answers.
    void showMoving(const ShareWait::Work::Pending &pending);
    /// The call `pending` waits for its share: shows what for, how long it has waited (for one
    /// that moved bytes or went through files, since the last byte moved or file answered) at
    /// `now`, and Stop Waiting.
    void showNotAnswering(const ShareWait::Work::Pending &pending,
                          std::chrono::steady_clock::time_point now);
    /// The call returned: the window tells so until it goes.
    void showAnswered();

    /// The text that names the share that holds `path` (links followed), the step and the
    /// file: "Waiting for an sshfs share (bob@server:/srv/qms on /mnt/qms) to answer: saving
    /// WI-102. It holds "/mnt/qms/Plant.tdb"."
    static QString text(const QString &path, const QString &step);
    /// The text of a call that moves bytes: "Saving WI-102: 12.0 MB of 400.0 MB moved to or from
    /// "/mnt/qms/docs/WI-102.bin", on an sshfs share (...), at 3.1 MB/s."; of one that moves
    /// no bytes but goes through files (Work::answered()): "Updating the report files: 14 files
    /// answered so far, on an sshfs share (...)."
    static QString movingText(const ShareWait::Work::Pending &pending, const QString &step);

    void reject() override;

signals:
    /// The person chose Stop Waiting.
    void stopped();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    /// Gives the window the height its wrapped lines need at its width, as its face changes: a
    /// line shown after the window was laid out would otherwise squeeze the others and cut
    /// their ends off, and lines hidden would leave empty room.
    void fitText();

    QString m_step;
    QLabel *m_what;
    QLabel *m_then;
    QLabel *m_waited;
    QLabel *m_escape;
    QPushButton *m_stop;
};
