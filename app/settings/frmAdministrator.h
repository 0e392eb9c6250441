#pragma once

#include "app/settings/DatabaseSettings.h"

#include <QDialog>
#include <QHash>

class Program;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidgetItem;
class Recordset;
class SettingsPage;
class StatusPanels;
class TreeViewAdapter;
class UserActionPage;

/// The database settings window ("Database Configuration"): what all users of the open
/// database share, on pages chosen in a tree: the company name and report logo, the field
/// labels, the keyword lists, the report definitions, the document options and owner rights,
/// and the user and action settings. Shown modally by ShowAdministrator, only to a super user
/// or administrator.
///
/// Pages that collect edits enable Apply at the first one; Apply stores the page and commits
/// the configuration rows in one transaction (DatabaseSettings::apply). Leaving a page or
/// closing with pending edits asks whether to save them. A page that refuses its input keeps
/// Apply enabled, so that Close still asks. The keyword and report pages act at once.
class frmAdministrator : public QDialog
{
    Q_OBJECT
public:
    explicit frmAdministrator(Program &program, QWidget *parent = nullptr);

    /// The Close button and Escape: asks "Would you like to save your changes?" while edits
    /// are pending; stays open when the answer is Yes and the page refuses to be stored.
    void reject() override;

protected:
    /// The title bar's close box closes without asking.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildTree();
    /// A page of text only, the welcome of a root.
    SettingsPage *welcomePage(const QString &heading, const QString &text, int number);
    void addPage(int number, SettingsPage *page);

    /// Shows page nCurrentPage with its stored values and no pending edits; the users' labels
    /// and keywords are refused while the users come from an external data set.
    void ShowPage();
    /// Stores the current page and commits the configuration rows; false when the page refuses
    /// its input. Errors of the data server are thrown.
    bool ApplyChanges();
    /// ApplyChanges, telling the user of an error; false after a refusal or an error.
    bool applyAndTell();
    /// A node of the tree was chosen: offers to save the page being left, then shows the new
    /// one.
    void pageChosen(QTreeWidgetItem *node);
    void showTips();

    /// The dialogs a switch of the user and action data set asks through.
    bool warnAgainst();
    QString selectLoginName(Recordset &users);

    Program &m_program;
    DatabaseSettings m_settings;
    qint16 nCurrentPage = 0;
    bool m_busy = false;
    QHash<int, SettingsPage *> m_pages;

    TreeViewAdapter *TreeView1 = nullptr;
    QStackedWidget *m_panels = nullptr;
    /// The empty panel shown when no page is.
    QWidget *m_noPage = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdApply = nullptr;
    StatusPanels *StatusBar1 = nullptr;
};
