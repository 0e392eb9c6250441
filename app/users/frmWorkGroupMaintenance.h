#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

class DataError;
class Program;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolBar;
class QTreeWidgetItem;
class RightsChecks;
class TreeViewAdapter;
class WorkgroupList;

/// The workgroups and their rights ("WorkGroup Maintenance"): the administrator creates and
/// deletes workgroups, checks each workgroup's rights in a tree, and moves users between
/// workgroups. The built-in workgroups, -1 (every right) and 0 (view only), are shown but not
/// changed. Membership changes, new and deleted workgroups are stored at once; the rights of
/// the workgroup shown are stored when another one is chosen and when the window closes. A
/// workgroup that another user deleted meanwhile takes no member and no rights: that is told
/// once, and it leaves the list. Shown modally by ShowWorkGroupMaintenance, only to super users and
/// administrators; the data server checks every change again.
class frmWorkGroupMaintenance : public QDialog
{
    Q_OBJECT
public:
    explicit frmWorkGroupMaintenance(Program &program, QWidget *parent = nullptr);
    ~frmWorkGroupMaintenance() override;

    /// Fills the window and shows the super users' workgroup. Refused with
    /// LoginProfile::AccessDenied unless the logged-in user is a super user or administrator.
    void load();

    /// Closing stores the rights of the workgroup shown.
    void done(int result) override;

private:
    void buildControls();
    void buildRightsTree();
    WorkgroupList &groups() const;

    void LoadGroup(qint32 group);
    void SaveGroupRights(qint32 group);
    void ShowRights(const QString &access);
    void AddUserToGroup();
    void RemoveUserFromGroup();

    /// The check boxes of the tree show the checked rights; they take clicks when `editable`.
    void showRightsChecks(bool editable);
    void rightClicked(QTreeWidgetItem *item);
    /// Combo1's choice: stores the rights of the workgroup shown, then shows the chosen one.
    void workgroupChosen();
    void runTool(const QString &tool);
    void newWorkgroup();
    void deleteWorkgroup();
    /// Shows the first workgroup of the list, storing nothing for the one shown until then.
    void showFirstWorkgroup();
    /// True when `error` refused a change because another user deleted the workgroup
    /// `group`: that is told, and the workgroup leaves the list.
    bool workgroupGone(qint32 group, const DataError &error);
    /// Runs a command of the window: one at a time, its errors shown.
    bool command(const std::function<void()> &work);

    Program &m_program;
    qint32 m_shownGroup = -1;
    /// The rights string of the workgroup shown as the window loaded it.
    QString m_loadedRights;
    std::unique_ptr<RightsChecks> m_rights;
    bool m_busy = false;
    bool m_syncingTree = false;
    bool m_rightsEditable = false;

    QToolBar *ActiveBar1 = nullptr;
    QComboBox *Combo1 = nullptr;
    QTabWidget *SSTab1 = nullptr;
    QList<QLabel *> Label1;
    QListWidget *List1 = nullptr;
    QListWidget *List2 = nullptr;
    QList<QPushButton *> Command1;
    TreeViewAdapter *TreeView1 = nullptr;
};
