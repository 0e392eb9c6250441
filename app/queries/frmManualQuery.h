#pragma once

#include "app/queries/QueryWriter.h"

class QLineEdit;

/// The manual query writer: builds, names, stores, changes and deletes the stored manual
/// queries that select the rows of the manual list (QueryWriter has what it shares with the
/// document query writer). Its criteria are five manual fields, each a text compared as its
/// operator list says ("=", "Contains", ">", "<", "Is Not"). Storing a query the current user
/// or everyone may use makes the user who stores it its owner.
///
/// Opened by ShowManualQuery for the manual list, or as a picker through GetQuery.
class frmManualQuery : public QueryWriter
{
    Q_OBJECT
public:
    explicit frmManualQuery(Program &program, QWidget *parent = nullptr);
    ~frmManualQuery() override;

protected:
    riRozaVaroze &queryServer() const override;
    std::unique_ptr<clsQuery> fetchQuery(qint32 id) override;
    std::unique_ptr<clsQuery> createQuery() override;
    void storeQuery(clsQuery &query) override;
    void showCriteria(const clsQuery &query) override;
    void writeCriteria(clsQuery &query) override;
    void clearCriteria() override;
    void enableCriteria(bool editing) override;
    QWidget *firstCriterion() const override;

private:
    void buildControls();
    void SetupLabels();
    void LoadKeywordLists();
    /// Each operator list gets "=", "Contains", ">", "<", "Is Not".
    void LoadOperators();

    /// Labels 0 .. 4, each showing the caption of its manual field.
    QList<QLabel *> Labels;
    QLineEdit *txtManualName = nullptr;
    QComboBox *cmbManUser1 = nullptr;
    QComboBox *cmbManUser2 = nullptr;
    QLineEdit *txtManUser3 = nullptr;
    QLineEdit *txtManUser4 = nullptr;
    /// Combos 0 .. 4.
    QList<QComboBox *> Combos;
    /// The value controls, by the names of their values.
    QList<QWidget *> values;
};
