#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class MessageService;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QStringListModel;
class QTimer;
class QTreeView;

/// The program's file chooser, to open a file or name one to save (objectName "FileChooser").
///
/// It never looks at the file system on the window's thread, where a share that stops
/// answering would freeze every window: a folder is listed on a thread of its own while the
/// list says so ("Reading the folder..."; after a second, which share it waits for), the names
/// the file name box completes come from such a listing, and the check of the file chosen goes
/// through the program's share wait (ShareWait::run: the windows paint, and after a second the
/// wait is shown with Stop Waiting). So typing goes on whatever the share does, and a file that
/// is there is found once its share answers.
///
/// What it finds is told plainly: a folder that does not let the account in ("You may not read
/// the folder ...: ask ..."), in the list and when a file in it is chosen; a file typed that is
/// not there ("There is no file ... in the folder ..."), never a file the account cannot see;
/// a share that did not answer. A file to save that is there is replaced only when the user
/// agrees (unless the caller asks itself).
///
/// Controls: "lookIn" (the folder and those above it), "up", "files" (the folder's list),
/// "folderState", "fileName", "fileType", and the buttons "accept" and "cancel".
class FileChooser : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Open, Save };

    /// Over `parent`, titled `caption` (a title of its own when empty), showing `start`: a
    /// folder, or a file whose folder is shown with its name in the name box. `filter` is as
    /// QFileDialog takes it ("Tessivo Database (*.tdb)", several joined by ";;"); `asksReplace`
    /// for a save makes it ask before a file there is chosen.
    FileChooser(Mode mode, MessageService &messages, QWidget *parent, const QString &caption,
                const QString &start, const QString &filter, bool asksReplace = true);
    ~FileChooser() override;

    /// The file chosen, once accepted.
    const QString &chosenFile() const { return m_chosen; }
    /// The filter shown, and showing one of the filters.
    QString selectedFilter() const;
    void selectFilter(const QString &filter);

    /// The folder shown.
    const QString &folder() const { return m_folder; }

    void accept() override;

    /// The patterns of a filter ("Reports (*.rpt *.txt)" gives "*.rpt", "*.txt"); "*.*" and
    /// a filter without patterns take every file.
    static QStringList patternsOf(const QString &filter);
    /// The folder on the way to `path` (a folder or a file) that does not let this account in:
    /// the first from the root that it may not search, or `path` itself, a folder it may
    /// search but not read; empty where none refuses. Looks at the file system: for a thread
    /// of its own.
    static QString refusingFolder(const QString &path);
    /// What the user is told of a folder that does not let the account in.
    static QString refusalText(const QString &folder);

protected:
    /// Return in the name box's completion list takes the name and acts on it at once.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Listing;

    void buildControls(const QString &caption, const QStringList &filters);
    /// Shows `folder` and starts reading it; `name` goes into the name box.
    void showFolder(const QString &folder, const QString &name = {});
    /// Starts reading `folder` for the list (forList) or for the completion of the name box.
    void read(const QString &folder, bool forList);
    /// Takes what the readings under way found.
    void lookAtReadings();
    void listRead(const Listing &listing);
    void nameEdited(const QString &text);
    void entryActivated();
    /// The path the name box names, from the folder shown.
    QString typedPath() const;

    const Mode m_mode;
    MessageService &m_messages;
    const bool m_asksReplace;
    QString m_folder;
    QString m_chosen;
    std::shared_ptr<Listing> m_listing;
    std::shared_ptr<Listing> m_completing;
    QTimer *m_look;
    QComboBox *m_lookIn;
    QTreeView *m_files;
    QStandardItemModel *m_entries;
    QLabel *m_state;
    QLineEdit *m_name;
    QCompleter *m_completer;
    QStringListModel *m_names;
    QComboBox *m_type;
};
