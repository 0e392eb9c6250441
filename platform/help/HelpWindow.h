#pragma once

#include "platform/help/HelpTopics.h"

#include <QWidget>

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTextBrowser;
class QUrl;

/// The program's help window: the topic shown on the right, with Back and Forward through the
/// pages shown (also Alt+Left and Alt+Right); on the left the contents (every topic by title)
/// and the search (the topics that hold every word typed). Each list marks the topic shown,
/// or nothing when it does not hold it.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    /// A window over the topics of `folder`, titled `title`.
    HelpWindow(const QString &folder, const QString &title, QWidget *parent = nullptr);

    const HelpTopics &topics() const { return m_topics; }

    /// Shows the topic of `context`, at the element whose id is `section` when one is given;
    /// false when there is no such topic.
    bool showTopic(int context, const QString &section = {});
    /// Brings the contents to the front.
    void showContents();
    /// Brings the search to the front, with the focus in its text.
    void showSearch();

    /// The topic shown; 0 before any.
    int currentContext() const { return m_current; }

    /// Keeps the window on top of `owner`'s window (when null, of the modal dialog, else of the
    /// active window) and usable while that window is a modal dialog, which blocks every window
    /// but its own.
    void keepAbove(QWidget *owner);

protected:
    /// Escape closes the window.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls(const QString &title);
    void runSearch();
    void openItem(QListWidgetItem *item);
    /// Keeps the topic number, and the entry marked in each list, with the page shown.
    void followPage(const QUrl &page);
    void bringToFront();

    HelpTopics m_topics;
    int m_current = 0;
    QTabWidget *tabs = nullptr;
    QListWidget *listContents = nullptr;
    QLineEdit *txtSearch = nullptr;
    QListWidget *listFound = nullptr;
    QTextBrowser *browser = nullptr;
};
