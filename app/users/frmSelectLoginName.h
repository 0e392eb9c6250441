#pragma once

#include <QDialog>

class Program;
class QLabel;
class QListWidget;
class QPushButton;
class Recordset;

/// The choice of the user who becomes this database's super user when its users are taken
/// from another database ("Select Login Name").
class frmSelectLoginName : public QDialog
{
    Q_OBJECT
public:
    explicit frmSelectLoginName(Program &program, QWidget *parent = nullptr);

    /// Lists the names of the users of `rs` (columns `UserName` and `UserID`) in its order and
    /// shows the dialog modally; returns the `UserID` of the user chosen, or "" when `rs` has
    /// no rows (nothing is shown) or no name was chosen (the close box).
    /// A user without a name, who cannot log in, is not listed. `rs` is moved.
    QString Go(Recordset &rs);

    /// Select: refused with a message while no name is chosen.
    void accept() override;

private:
    void buildControls();

    Program &m_program;
    QLabel *Label1 = nullptr;
    QListWidget *List1 = nullptr;
    QPushButton *cmdSelect = nullptr;
};
