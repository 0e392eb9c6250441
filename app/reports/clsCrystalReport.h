#pragma once

#include "app/reports/ReportWindows.h"
#include "platform/data/DataError.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Program;
class QImage;
class Recordset;
class Report;
class riRozaVaroze;
struct ReportItem;

/// One report of the report engine, as the program runs it: a report file with its title,
/// formulas and tables, printed, previewed, or exported and e-mailed.
///
/// The members that set the report up (ReportFile, GroupCondition, TopN, Recordset,
/// loadDefaultFormulas, Formula) pass over what they cannot do: a report file that cannot be
/// opened, a table or formula the report does not have. Begin then tells the user what is
/// wrong. Formula values are printed as the literal text they are; nothing in them is read as
/// report syntax.
///
/// The preview window that Begin shows lives until the wrapper ends or the user closes it.
class clsCrystalReport
{
public:
    explicit clsCrystalReport(Program &program);
    ~clsCrystalReport();
    clsCrystalReport(const clsCrystalReport &) = delete;
    clsCrystalReport &operator=(const clsCrystalReport &) = delete;

    /// The title of the report's outputs: the e-mail's subject, and the title of the preview
    /// window and of exported files.
    void ReportTitle(const QString &title);
    /// Kept for callers that name a format type; nothing reads it.
    void FormatType(qint16 type);

    /// Runs the report: `mode` 1 prints it (after the print dialog), 3 exports it in the
    /// user's e-mail format (GetEmailFormat) to the private export folder and starts an
    /// e-mail with the report's title as subject and exactly the files of this export
    /// attached, and any other value previews it. A run the user cancels ends without a
    /// message; without a report (its file could not be opened) the user is told that the
    /// report is not configured correctly, and why the file could not be opened (a file the
    /// user may not read is told as such, naming it, since no configuration mends it); any other
    /// failure is handed to Utilities::HandleError with "clsCrystal.Begin", whose answer
    /// repeats the failed step, leaves, or goes on with the next step.
    void Begin(qint16 mode);

    /// Opens the report file at `path` (a full path) and switches every tool of its preview
    /// window on. When the file cannot be opened the wrapper holds no report and keeps the
    /// reason for Begin.
    void ReportFile(const QString &path);
    /// The tools of the preview window.
    PreviewOptions &PreviewWindow() { return m_previewOptions; }

    /// The group condition (a GroupCondition constant) of the report's first group (area 3);
    /// passed over when the report has no group or the value is out of range.
    void GroupCondition(qint16 condition);
    /// Prints only the `topN` largest groups of the first group (0: all); passed over when the
    /// report has no group.
    void TopN(qint16 topN);

    /// Hands `rs` to the report's table `table` as its rows; passed over when the report has
    /// no such table. The recordset is read at each run and left as it was.
    void Recordset(const QString &table, std::shared_ptr<::Recordset> rs);

    /// Deletes the report's first record sort field. Throws DataError: ObjectNotSet without a
    /// report, the engine's error when the report has no sort field.
    void killSortFields();

    /// The last graph object of the report: report files hold no graph objects, so there is
    /// never one (nullptr).
    const ReportItem *Graph() const;

    /// Gives each formula of the report whose name is a column of `source`'s configuration
    /// row that column's value as text, unless it is empty; other formulas keep their text.
    void loadDefaultFormulas(const riRozaVaroze *source);

    /// Sets the text of the formula `name` to `value`, printed as it stands; passed over when
    /// the report has no such formula.
    void Formula(const QString &name, const QString &value);

    /// Shows `picture` in the report's picture items named `name`, scaled into their boxes;
    /// passed over when the report has no such picture.
    void Picture(const QString &name, const QImage &picture);

    /// The engine's report; null when the file could not be opened.
    const Report *report() const { return m_report.get(); }

private:
    /// Changes the options of the first group; passed over when the report cannot.
    void changeFirstGroup(const std::function<void(Report &)> &change);
    using Step = std::function<void()>;
    /// Runs `steps` in order with Begin's handling of failures.
    void runSteps(const QList<Step> &steps);
    void showNotConfigured();
    Report &requireReport() const;

    Program &m_program;
    QString m_title;
    qint16 m_formatType = 0;
    std::shared_ptr<Report> m_report;
    std::optional<DataError> m_openError;
    PreviewOptions m_previewOptions;
    QPointer<QObject> m_preview;
};
