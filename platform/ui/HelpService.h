#pragma once

class QString;
class QWidget;

/// The program's help pages, one topic for each context number.
class HelpService
{
public:
    virtual ~HelpService() = default;

    /// False when the program has no help pages to show.
    virtual bool available() const = 0;

    /// Shows the topic of `context`; throws std::runtime_error with a text for the user when
    /// the topic cannot be shown.
    virtual void showContext(int context, QWidget *owner) = 0;
    /// Shows the topic of `context` at its part `section` (the element of that id; the top of
    /// the topic when it has none), as showContext does.
    virtual void showSection(int context, const QString &section, QWidget *owner) = 0;
    /// Shows the list of all topics.
    virtual void showContents(QWidget *owner) = 0;
    /// Shows the search over all topics.
    virtual void showSearch(QWidget *owner) = 0;
};
