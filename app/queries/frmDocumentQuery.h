#pragma once

#include "app/queries/QueryWriter.h"

class NullableDateEdit;
class QLineEdit;
class clsDocumentQuery;

/// The document query writer: builds, names, stores, changes and deletes the stored document
/// queries that select the rows of the document list (QueryWriter has what it shares with
/// the manual query writer). Its criteria are the kind of document, six document fields and
/// the revision level, each a text compared as its operator list says ("=", "Contains", ">",
/// "<", "Is Not"), and the effective date ("=", ">", "<", or "Between" two dates). The data
/// server turns the stored values into the list's selection; the window writes only values.
///
/// Opened by ShowDocumentQuery for the document list, or as a picker through GetQuery.
class frmDocumentQuery : public QueryWriter
{
    Q_OBJECT
public:
    explicit frmDocumentQuery(Program &program, QWidget *parent = nullptr);
    ~frmDocumentQuery() override;

protected:
    riRozaVaroze &queryServer() const override;
    std::unique_ptr<clsQuery> fetchQuery(qint32 id) override;
    std::unique_ptr<clsQuery> createQuery() override;
    void storeQuery(clsQuery &query) override;
    void showCriteria(const clsQuery &query) override;
    void writeCriteria(clsQuery &query) override;
    Refusal criteriaProblem() const override;
    void clearCriteria() override;
    void enableCriteria(bool editing) override;
    QWidget *firstCriterion() const override;
    void prepareNewQuery(clsQuery &query) override;

private:
    void buildControls();
    /// The text fields' operator lists get "=", "Contains", ">", "<", "Is Not"; the effective
    /// date's gets "=", ">", "<", "Between".
    void LoadOperators();
    void SetupLabels();
    void LoadLists();
    /// Shows "and" and the second date exactly while "Between" is chosen.
    void showSecondDate();

    QList<QRadioButton *> OptionDocType;
    QList<QLabel *> lbldoc;
    QList<QLabel *> lblRev;
    /// txtfield 0 .. 4.
    QList<QLineEdit *> txtfield;
    QComboBox *cmbDepartment = nullptr;
    QComboBox *cmbCategory = nullptr;
    /// Combo1 1 .. 6, the operators of the document fields, then combo2 3 and 4.
    QList<QComboBox *> operators;
    QComboBox *combo2_4 = nullptr;
    NullableDateEdit *dateBefore = nullptr;
    NullableDateEdit *dateAfter = nullptr;
    QLabel *lblAnd = nullptr;
    /// The value controls whose criteria are texts and dates, by the names of their values.
    QList<QWidget *> values;
};
