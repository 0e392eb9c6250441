#pragma once

#include <QDialog>
#include <QString>
#include <chrono>

class QLabel;
class QPushButton;

/// The window shown while the program waits for a network share that does not answer: which
/// share and file, what the program was doing, how long it has waited, and "Stop Waiting".
///
/// It is application modal, so nothing else takes input meanwhile, and it cannot be closed
/// otherwise than by its button: Enter and Escape do nothing, so that keys pressed while the
/// program seemed to hang give nothing up.
class ShareWaitWindow : public QDialog
{
    Q_OBJECT

public:
    /// For a call on `path` made for `step` ("saving WI-102"; may be empty), waiting since
    /// `since`.
    ShareWaitWindow(const QString &path, const QString &step,
                    std::chrono::steady_clock::time_point since, QWidget *parent = nullptr);

    /// The text that names the share, the step and the file: "Waiting for an sshfs share
    /// (bob@server:/srv/qms on /mnt/qms) to answer: saving WI-102."
    static QString text(const QString &path, const QString &step);

    void reject() override {}

signals:
    /// The person chose Stop Waiting.
    void stopped();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showWaited();

    std::chrono::steady_clock::time_point m_since;
    QLabel *m_waited;
    QPushButton *m_stop;
};
