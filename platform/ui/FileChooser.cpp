/*
 * A file dialog for opening or saving that does not block on a slow folder. Every folder listing
 * and every name-completion lookup runs on a detached thread that fills a shared Listing, and a 50
 * ms timer polls those readings from the window's thread, turning finished ones into list rows,
 * completion names or status text. showFolder fills the look-in chain and starts a list reading,
 * and typing a name with a slash starts a completion reading of that folder. accept resolves the
 * typed or selected path, looks at it through ShareWait, explains a refusal through the message
 * service, enters a chosen folder and asks before replacing when saving; only then does it store
 * the path and close.
 */
#include "platform/ui/FileChooser.h"

#include "platform/data/FileShare.h"
#include "platform/files/ShareWait.h"
#include "platform/ui/MessageService.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

/// How long a reading goes before the list says which share it waits for.
constexpr auto waitToldAfter = 1s;

/// The item data role of an entry's path, and of whether it is a folder.
constexpr int pathRole = Qt::UserRole;
constexpr int folderRole = Qt::UserRole + 1;

// Paths are kept with '/' inside; only text meant for the user is converted to native separators.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

/// One thing a folder holds.
struct Entry
{
    QString name;
    bool folder = false;
    qint64 size = 0;
    QDateTime modified;
};

/// What looking at a path chosen found.
struct Found
{
    bool exists = false;
    bool folder = false;
    bool readable = false;
    /// The system's error where the path could not be looked at (ENOENT: it is not there).
    int error = 0;
    /// The folder that refuses the account, where one does.
    QString refusing;
    /// The folder the path lies in exists.
    bool folderThere = false;
};

// Gathers in one call, which accept runs through ShareWait, everything the checks need. Example:
// for /srv/a/b/f.txt where /srv/a may not be searched, stat fails with EACCES, refusingFolder
// answers /srv/a, and the parent /srv/a/b reads as absent because it cannot be reached either.
Found look(const QString &path)
{
    Found found;
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        found.error = errno;
        if (found.error == EACCES)
            found.refusing = FileChooser::refusingFolder(path);
        const QString folder = QFileInfo(path).absolutePath();
        found.folderThere = QFileInfo(folder).isDir();
        // A parent may only look missing: when a folder above it refuses the account, that folder
        // is reported and error becomes EACCES, so the user hears which folder to ask for instead
        // of "does not exist".
        if (found.error == ENOENT && !found.folderThere)
            found.refusing = FileChooser::refusingFolder(folder);
        if (!found.refusing.isEmpty())
            found.error = EACCES;
        return found;
    }
    found.exists = found.folderThere = true;
    found.folder = S_ISDIR(status.st_mode);
    // A folder counts as readable only with read (list) and execute (enter) rights together; a
    // file needs read alone. An unreadable folder names itself as the refusing one.
    found.readable =
        ::access(QFile::encodeName(path).constData(), found.folder ? R_OK | X_OK : R_OK) == 0;
    if (found.folder && !found.readable)
        found.refusing = path;
    return found;
}

} // namespace

/// A folder read on a thread of its own: the window's thread looks at it while it goes.
struct FileChooser::Listing
{
    // Owned through shared_ptr by the chooser and by its reading thread, so a reading the chooser
    // has dropped still finishes into memory that lives.
    explicit Listing(QString folder) : folder(std::move(folder)) {}

    const QString folder;
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    // Guards done and the result fields: read() fills locals first and publishes them in one
    // locked step, and the window's thread takes this lock before it looks at them.
    mutable std::mutex mutex;
    bool done = false;
    QList<Entry> entries;
    /// The system's error where the folder could not be read.
    int error = 0;
    /// The folder that refuses the account, where one does.
    QString refusing;
    bool notAFolder = false;

    bool isDone() const
    {
        const std::lock_guard lock(mutex);
        return done;
    }

    /// Reads the folder: for the thread of its own.
    void read()
    {
        const QByteArray name = QFile::encodeName(folder);
        QList<Entry> read;
        int failed = 0;
        QString refused;
        bool file = false;
        // opendir only tests whether the folder opens, to get errno when it does not; the entries
        // come from QDir, folders first, sorted by name ignoring case.
        if (DIR *opened = ::opendir(name.constData())) {
            ::closedir(opened);
            const QFileInfoList infos =
                QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                           QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo &info : infos)
                read << Entry{info.fileName(), info.isDir(), info.size(), info.lastModified()};
        } else {
            failed = errno;
            // A name that is not there in a folder that is: a file still to be made (the
            // proposed name of a file to save).
            file = failed == ENOTDIR ||
                   (failed == ENOENT && QFileInfo(QFileInfo(folder).path()).isDir());
            // Only a refusal searches for the folder to name; other errors are told with the
            // system's text.
            if (failed == EACCES)
                refused = refusingFolder(folder);
        }
        const std::lock_guard lock(mutex);
        entries = std::move(read);
        error = failed;
        refusing = refused;
        notAFolder = file;
        done = true;
    }
};

FileChooser::FileChooser(Mode mode, MessageService &messages, QWidget *parent,
                         const QString &caption, const QString &start, const QString &filter,
                         bool asksReplace)
    : QDialog(parent), m_mode(mode), m_messages(messages), m_asksReplace(asksReplace),
      m_look(new QTimer(this))
{
    // Qt's filter form: "Text (*.txt);;All Files (*)" gives two types, and an empty filter still
    // offers one type that shows every file.
    QStringList filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (filters.isEmpty())
        filters << tr("All Files (*)");
    buildControls(caption, filters);
    // Readings are polled rather than signalled, since the reading threads never touch the window.
    m_look->setInterval(50ms);
    connect(m_look, &QTimer::timeout, this, &FileChooser::lookAtReadings);
    // A relative start is taken under the home folder; the reading then shows whether it is a
    // folder or a file name to propose.
    QString path = start.isEmpty() ? QDir::homePath() : QDir::cleanPath(start);
    if (QDir::isRelativePath(path))
        path = QDir::home().filePath(path);
    showFolder(path);
}

// Readings still running hold their own Listing, so destroying the chooser does not wait for them.
FileChooser::~FileChooser() = default;

void FileChooser::buildControls(const QString &caption, const QStringList &filters)
{
    setObjectName(QStringLiteral("FileChooser"));
    setWindowTitle(!caption.isEmpty()     ? caption
                   : m_mode == Mode::Open ? tr("Open a File")
                                          : tr("Save as"));
    auto *layout = new QVBoxLayout(this);

    auto *where = new QHBoxLayout;
    m_lookIn = new QComboBox(this);
    m_lookIn->setObjectName(QStringLiteral("lookIn"));
    auto *lookInLabel = new QLabel(tr("&Look in:"), this);
    lookInLabel->setBuddy(m_lookIn);
    auto *up =
        new QPushButton(style()->standardIcon(QStyle::SP_FileDialogToParent), tr("&Up"), this);
    up->setObjectName(QStringLiteral("up"));
    up->setToolTip(tr("The folder above"));
    connect(up, &QPushButton::clicked, this, [this] {
        // At the root, path() returns the root itself, so Up then does nothing.
        const QString above = QFileInfo(m_folder).path();
        if (above != m_folder)
            showFolder(above);
    });
    connect(m_lookIn, &QComboBox::activated, this,
            [this](int index) { showFolder(m_lookIn->itemData(index).toString()); });
    where->addWidget(lookInLabel);
    where->addWidget(m_lookIn, 1);
    where->addWidget(up);
    layout->addLayout(where);

    m_entries = new QStandardItemModel(0, 3, this);
    m_entries->setHorizontalHeaderLabels({tr("Name"), tr("Size"), tr("Modified")});
    m_files = new QTreeView(this);
    m_files->setObjectName(QStringLiteral("files"));
    m_files->setAccessibleName(tr("Files and folders"));
    m_files->setModel(m_entries);
    m_files->setRootIsDecorated(false);
    m_files->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_files->setSelectionMode(QAbstractItemView::SingleSelection);
    m_files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(m_files, &QTreeView::activated, this, &FileChooser::entryActivated);
    connect(m_files->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                const QModelIndex name = current.siblingAtColumn(0);
                // Moving onto a file row copies its name into the name box, which accept then
                // resolves; folder rows leave the box as it is.
                if (name.isValid() && !name.data(folderRole).toBool())
                    m_name->setText(name.data().toString());
            });
    layout->addWidget(m_files, 1);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("folderState"));
    m_state->setWordWrap(true);
    layout->addWidget(m_state);

    auto *rows = new QGridLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("fileName"));
    auto *nameLabel = new QLabel(tr("File &name:"), this);
    nameLabel->setBuddy(m_name);
    m_names = new QStringListModel(this);
    m_completer = new QCompleter(m_names, this);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_name->setCompleter(m_completer);
    // Installed after the completer's own filter, so seen before it: the completer would only
    // close its list on Return.
    m_completer->popup()->installEventFilter(this);
    connect(m_name, &QLineEdit::textEdited, this, &FileChooser::nameEdited);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("fileType"));
    m_type->addItems(filters);
    auto *typeLabel = new QLabel(tr("Files of &type:"), this);
    typeLabel->setBuddy(m_type);
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
        if (m_listing && m_listing->isDone())
            listRead(*m_listing);
    });
    rows->addWidget(nameLabel, 0, 0);
    rows->addWidget(m_name, 0, 1);
    rows->addWidget(typeLabel, 1, 0);
    rows->addWidget(m_type, 1, 1);
    layout->addLayout(rows);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *accept = buttons->addButton(m_mode == Mode::Open ? tr("&Open") : tr("&Save"),
                                             QDialogButtonBox::AcceptRole);
    accept->setObjectName(QStringLiteral("accept"));
    accept->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FileChooser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FileChooser::reject);
    layout->addWidget(buttons);
    m_name->setFocus();
    resize(620, 440);
}

bool FileChooser::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the completion popup are handled here; other keys return false so the
    // completer handles them as usual.
    if (watched != m_completer->popup() || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // As in the desktop's choosers: the name highlighted, else the one typed, is chosen (a
    // file) or entered (a folder) as Return in the box does.
    const QModelIndex highlighted = m_completer->popup()->currentIndex();
    if (highlighted.isValid())
        m_name->setText(highlighted.data(m_completer->completionRole()).toString());
    m_completer->popup()->hide();
    accept();
    return true;
}

QString FileChooser::selectedFilter() const
{
    return m_type->currentText();
}

void FileChooser::selectFilter(const QString &filter)
{
    const int index = m_type->findText(filter);
    if (index >= 0)
        m_type->setCurrentIndex(index);
}

// Takes the patterns inside the first parentheses: "Data (*.csv *.txt)" gives *.csv and *.txt. A
// filter without parentheses, with empty ones, or holding *.* or * gives the single pattern *, so
// names without a dot also match.
QStringList FileChooser::patternsOf(const QString &filter)
{
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^)]*)\\)"));
    const QRegularExpressionMatch match = inParentheses.match(filter);
    const QStringList patterns =
        match.hasMatch() ? match.captured(1).split(u' ', Qt::SkipEmptyParts) : QStringList();
    if (patterns.isEmpty() || patterns.contains(QStringLiteral("*.*")) ||
        patterns.contains(QStringLiteral("*")))
        return {QStringLiteral("*")};
    return patterns;
}

// Example: for /srv/data/f.txt where /srv/data lacks execute for the account, /srv passes and
// /srv/data fails with EACCES, so it is returned. An empty result means no folder could be named:
// nothing is refused, a part is missing (any error but EACCES), the refused part is the file
// itself, or the path is the root.
QString FileChooser::refusingFolder(const QString &path)
{
    // The first folder from the root that may not be searched is the one that refuses: every
    // folder above it let the account through to it.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString folder;
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        folder += u'/' + parts[i];
        const QByteArray name = QFile::encodeName(folder);
        const bool last = i == parts.size() - 1;
        if (::access(name.constData(), X_OK) != 0) {
            if (errno != EACCES)
                return {};
            // A file at the end is refused by its folder, which let the account search it.
            struct stat status = {};
            return last && ::stat(name.constData(), &status) == 0 && !S_ISDIR(status.st_mode)
                       ? QString()
                       : folder;
        }
        // A last folder that may be entered but not listed is refused too, since its list cannot
        // be shown.
        if (last) {
            struct stat status = {};
            if (::stat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
                ::access(name.constData(), R_OK) != 0 && errno == EACCES)
                return folder;
        }
    }
    return {};
}

QString FileChooser::refusalText(const QString &folder)
{
    return QStringLiteral("You may not read the folder \"%1\": ask its owner or the "
                          "administrator to give your account access to it, or choose a file in "
                          "another folder.")
        .arg(shown(folder));
}

void FileChooser::showFolder(const QString &folder, const QString &name)
{
    m_folder = folder;
    m_lookIn->clear();
    // Adds the folder and each one above it, nearest first: /srv/data gives /srv/data, /srv and /.
    // The loop ends once path() stops shortening.
    for (QString above = folder;; above = QFileInfo(above).path()) {
        m_lookIn->addItem(shown(above), above);
        if (QFileInfo(above).path() == above)
            break;
    }
    m_lookIn->setCurrentIndex(0);
    m_entries->removeRows(0, m_entries->rowCount());
    // Set even when empty, so entering a folder clears a name typed before.
    m_name->setText(name);
    m_state->setText(tr("Reading the folder..."));
    read(folder, true);
}

void FileChooser::read(const QString &folder, bool forList)
{
    // Replacing the pointer drops the chooser's interest in an older reading of the same kind;
    // that reading's thread keeps its own reference and finishes unseen.
    auto listing = std::make_shared<Listing>(folder);
    (forList ? m_listing : m_completing) = listing;
    // A folder on a share that does not answer keeps its thread until it does: it is left to it,
    // and nothing waits for it, the program's end neither.
    std::thread([listing] { listing->read(); }).detach();
    m_look->start();
}

void FileChooser::lookAtReadings()
{
    if (m_listing && m_listing->isDone()) {
        // Taken first: a start that named a file reads its folder anew.
        const std::shared_ptr<Listing> done = std::exchange(m_listing, nullptr);
        listRead(*done);
    } else if (m_listing &&
               std::chrono::steady_clock::now() - m_listing->started >= waitToldAfter) {
        m_state->setText(tr("Waiting for %1 to answer: reading the folder \"%2\". You may type "
                            "the file's name meanwhile.")
                             .arg(FileShare::holding(m_listing->folder).description(),
                                  shown(m_listing->folder)));
    }
    if (m_completing && m_completing->isDone()) {
        const std::shared_ptr<Listing> done = std::exchange(m_completing, nullptr);
        const QString typed = m_name->text();
        // The folder part of the current text: for "sub/re" it is "sub/". The reading is used only
        // if it still matches that folder, so one started for an earlier text is thrown away.
        const QString part = typed.left(typed.lastIndexOf(u'/') + 1);
        const QString folder =
            QDir::isAbsolutePath(part) ? QDir::cleanPath(part) : QDir(m_folder).filePath(part);
        if (!part.isEmpty() && QDir::cleanPath(folder) == done->folder) {
            QStringList names;
            const std::lock_guard lock(done->mutex);
            for (const Entry &entry : done->entries)
                names << part + entry.name + (entry.folder ? QStringLiteral("/") : QString());
            m_names->setStringList(names);
            m_completer->setCompletionPrefix(typed);
            if (m_name->hasFocus())
                m_completer->complete();
        }
    }
    // The timer runs only while a reading is pending.
    if (!m_listing && !m_completing)
        m_look->stop();
}

void FileChooser::listRead(const Listing &listing)
{
    // The listing's lock stays held while its entries become rows.
    const std::lock_guard lock(listing.mutex);
    // Example: a start of /srv/out/new.csv, absent from an existing /srv/out, reads as not a
    // folder, so /srv/out is shown with new.csv in the name box.
    if (listing.notAFolder) {
        // The start named a file, there or to be made: its folder is shown, with its name.
        showFolder(QFileInfo(listing.folder).path(), QFileInfo(listing.folder).fileName());
        return;
    }
    m_entries->removeRows(0, m_entries->rowCount());
    if (listing.error != 0) {
        m_state->setText(listing.error == EACCES && !listing.refusing.isEmpty()
                             ? refusalText(listing.refusing)
                             : tr("The folder \"%1\" cannot be read: %2.")
                                   .arg(shown(listing.folder),
                                        QString::fromLocal8Bit(std::strerror(listing.error))));
        return;
    }
    const QStringList patterns = patternsOf(m_type->currentText());
    QStringList names;
    int files = 0;
    for (const Entry &entry : listing.entries) {
        // Completion takes every name, while the rows keep folders and only the files matching the
        // chosen type.
        names << entry.name + (entry.folder ? QStringLiteral("/") : QString());
        if (!entry.folder && !QDir::match(patterns, entry.name))
            continue;
        auto *name = new QStandardItem(
            style()->standardIcon(entry.folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon),
            entry.name);
        name->setData(QDir(listing.folder).filePath(entry.name), pathRole);
        name->setData(entry.folder, folderRole);
        auto *size =
            new QStandardItem(entry.folder ? QString() : QLocale().formattedDataSize(entry.size));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *modified =
            new QStandardItem(QLocale().toString(entry.modified, QLocale::ShortFormat));
        m_entries->appendRow({name, size, modified});
        files += entry.folder ? 0 : 1;
    }
    // A name with a slash is completed from its completion reading, which this list must not
    // overwrite.
    if (!m_name->text().contains(u'/'))
        m_names->setStringList(names);
    // Only files are counted, so a folder holding nothing but subfolders also reads as having no
    // file of this type.
    m_state->setText(files == 0 ? tr("No file of this type is in this folder.") : QString());
}

void FileChooser::nameEdited(const QString &text)
{
    const qsizetype slash = text.lastIndexOf(u'/');
    // A plain name is completed from the rows shown once no list reading is pending; these rows
    // are filtered by type, unlike the names a finished list reading sets.
    if (slash < 0) {
        if (m_listing == nullptr && m_entries->rowCount() >= 0) {
            // The names of the folder shown complete a plain name.
            QStringList names;
            for (int row = 0; row < m_entries->rowCount(); ++row) {
                const QStandardItem *name = m_entries->item(row);
                names << name->text() +
                             (name->data(folderRole).toBool() ? QStringLiteral("/") : QString());
            }
            m_names->setStringList(names);
        }
        return;
    }
    const QString part = text.left(slash + 1);
    // "~" stands for the home folder, and a relative part is resolved against the folder shown: in
    // /srv, "data/" reads /srv/data.
    QString folder = part.startsWith(u'~') ? QDir::homePath() + part.mid(1) : part;
    folder =
        QDir::cleanPath(QDir::isAbsolutePath(folder) ? folder : QDir(m_folder).filePath(folder));
    // More letters typed after the same slash start no new reading.
    if (m_completing && m_completing->folder == folder)
        return;
    m_names->setStringList({});
    read(folder, false);
}

QString FileChooser::typedPath() const
{
    QString typed = m_name->text().trimmed();
    // With nothing typed, the selected row's path is chosen, file or folder; with no selection the
    // result is empty and accept does nothing.
    if (typed.isEmpty()) {
        const QModelIndex current = m_files->currentIndex().siblingAtColumn(0);
        return current.isValid() ? current.data(pathRole).toString() : QString();
    }
    if (typed == u'~' || typed.startsWith(QLatin1String("~/")))
        typed = QDir::homePath() + typed.mid(1);
    return QDir::cleanPath(QDir::isAbsolutePath(typed) ? typed : QDir(m_folder).filePath(typed));
}

void FileChooser::entryActivated()
{
    const QModelIndex name = m_files->currentIndex().siblingAtColumn(0);
    if (!name.isValid())
        return;
    // A folder is entered; for a file, accept takes the name the row put into the name box.
    if (name.data(folderRole).toBool())
        showFolder(name.data(pathRole).toString());
    else
        accept();
}

void FileChooser::accept()
{
    const QString path = typedPath();
    if (path.isEmpty())
        return;
    // The file may lie on a share: it is looked at away from the window, which waits for it
    // as for any call on a share.
    const std::optional<Found> found = ShareWait::run<Found>(path, [path] { return look(path); });
    // An empty result means the share gave no answer in time; nothing is chosen and the dialog
    // stays open.
    if (!found) {
        // Told once, as every refusal here: the line below the list goes on telling the folder.
        m_messages.inform(
            tr("The share that holds \"%1\" did not answer, so the file could not be looked at. "
               "Choose it again once the share answers, or choose a file elsewhere.")
                .arg(shown(path)),
            MsgIcon::Exclamation, this);
        return;
    }
    const QString folder = QFileInfo(path).absolutePath();
    QString refused;
    // The checks run in order and the first match is told: a refusal, an unreadable folder, a
    // missing folder, a missing file when opening, any other system error, then an unreadable file
    // when opening. When saving, a missing file in an existing folder passes as the new file.
    if (found->error == EACCES)
        refused = refusalText(found->refusing.isEmpty() ? folder : found->refusing);
    else if (found->exists && found->folder && !found->refusing.isEmpty())
        refused = refusalText(found->refusing);
    else if (found->error == ENOENT && !found->folderThere)
        refused = tr("The folder \"%1\" does not exist. Check its name, or choose a folder in "
                     "the list.")
                      .arg(shown(folder));
    else if (found->error == ENOENT && m_mode == Mode::Open)
        refused = tr("There is no file \"%1\" in the folder \"%2\". Check its name, or choose "
                     "the file in the list.")
                      .arg(QFileInfo(path).fileName(), shown(folder));
    else if (found->error != 0 && found->error != ENOENT)
        refused = tr("\"%1\" cannot be looked at: %2.")
                      .arg(shown(path), QString::fromLocal8Bit(std::strerror(found->error)));
    else if (found->exists && !found->folder && m_mode == Mode::Open && !found->readable)
        refused = tr("You may not read the file \"%1\": ask its owner or the administrator to "
                     "give your account read access to it.")
                      .arg(shown(path));
    if (!refused.isEmpty()) {
        m_messages.inform(refused, MsgIcon::Exclamation, this);
        return;
    }
    // A folder typed or selected is entered rather than returned, so Return on a folder name moves
    // into it.
    if (found->folder) {
        showFolder(path);
        return;
    }
    // Asked only when saving over an existing file and only if the caller wanted it; No is the
    // default, and any answer but Yes keeps the dialog open.
    if (found->exists && m_mode == Mode::Save && m_asksReplace &&
        m_messages.askDefaultNo(tr("Replace the file %1?").arg(shown(path)), MsgButtons::YesNo,
                                MsgIcon::Question, this) != MsgAnswer::Yes)
        return;
    // m_chosen is set only here, just before the dialog closes as accepted.
    m_chosen = path;
    QDialog::accept();
}
