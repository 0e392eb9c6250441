/*
 * Builds the Labels and User Labels pages, each a grid of caption boxes inside a scroll area.
 * ScrolledLabelsPage owns the grid and the scroll area. Its captionBox creates a line edit and
 * registers it with its FieldLabel in m_captionBoxes, and every value method then walks that list
 * under keys made of the table and column. When a box gets the focus it is scrolled into view:
 * positions are converted to twips for scrollToShow and back to pixels. LabelsPage lays out the
 * document, manual and revision boxes by group. UserLabelsPage adds a type combo to each of the
 * twelve own fields and extends the value methods with their type keys.
 */
#include "app/settings/LabelPages.h"

#include "app/common/FieldLabels.h"
#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/Twips.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QLabel *groupHeading(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

/// The key of the setting of a caption box: its table and column.
QString captionKey(const FieldLabel &label)
{
    // Joins the table's enum number and the column, so the same column name in two tables gives
    // two different keys.
    return QStringLiteral("%1.%2").arg(int(label.table)).arg(label.column);
}

/// The key of the setting of the type of the user's own field n.
QString typeKey(int n)
{
    // Uses the type column of field n, so its key differs from the caption key of the same field.
    return captionKey({LabelTable::User, n, {}, userFieldColumn(n, QStringLiteral("TypeUser"))});
}

/// The name of the group of rows of `table` on the Labels page.
QString groupName(LabelTable table)
{
    // Revision and User both fall through to the Revisions name.
    switch (table) {
    case LabelTable::Document:
        return QObject::tr("Documents");
    case LabelTable::Manual:
        return QObject::tr("Manuals");
    case LabelTable::Revision:
    case LabelTable::User:
        break;
    }
    return QObject::tr("Revisions");
}

/// Tab goes through `controls` in their order.
void setTabOrderOf(const QList<QWidget *> &controls)
{
    // Starting at 1 links each control to the one before it, so a list of fewer than two controls
    // sets no order.
    for (int i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

} // namespace

// --- The scrolled frame -----------------------------------------------------------------

ScrolledLabelsPage::ScrolledLabelsPage(Program &program, DatabaseSettings &settings,
                                       QWidget *parent)
    : SettingsPage(program, settings, parent)
{
    m_frame = new QWidget;
    m_rows = new QGridLayout(m_frame);
    // Column 1 holds the caption boxes and takes the spare width.
    m_rows->setColumnStretch(1, 1);
    m_viewport = new QScrollArea;
    // The frame follows the scroll area's size, down to the frame's own minimum size.
    m_viewport->setWidgetResizable(true);
    // Its fields take the focus; the panel itself shows no focus.
    m_viewport->setFocusPolicy(Qt::NoFocus);
    m_viewport->setFrameShape(QFrame::StyledPanel);
}

void ScrolledLabelsPage::scrollToBand(int top, int bottom)
{
    // scrollToShow works in twips. The scroll value, its maximum and the visible height are
    // converted from pixels, the band is already in twips, and the new value is converted back to
    // pixels.
    QScrollBar *bar = m_viewport->verticalScrollBar();
    const int value =
        scrollToShow(Twips::fromPixels(bar->value()), Twips::fromPixels(bar->maximum()),
                     Twips::fromPixels(m_viewport->viewport()->height()), top, bottom);
    bar->setValue(Twips::toPixels(value));
}

void ScrolledLabelsPage::scrollToControl(const QWidget *control)
{
    // Measured from the frame's top, the same origin the scroll value counts from.
    const int top = control->mapTo(m_frame, QPoint(0, 0)).y();
    scrollToBand(Twips::fromPixels(top), Twips::fromPixels(top + control->height()));
}

QLineEdit *ScrolledLabelsPage::captionBox(const QString &name, const FieldLabel &label)
{
    auto *box = new QLineEdit(m_frame);
    box->setObjectName(name);
    // The box accepts no more characters than the caption column holds.
    box->setMaxLength(captionLength(label.table, label.column));
    box->setAccessibleName(label.builtInName);
    // With this filter, the page's eventFilter scrolls the box into view and selects its text when
    // it gets the focus.
    box->installEventFilter(this);
    connect(box, &QLineEdit::textEdited, this, &SettingsPage::edited);
    // Registering the box here puts it into every value method and into settingCaption, in
    // creation order.
    m_captionBoxes.append({label, box});
    return box;
}

SettingValues ScrolledLabelsPage::storedValues() const
{
    SettingValues values;
    for (const CaptionBox &caption : m_captionBoxes)
        values.insert(captionKey(caption.label),
                      m_settings.caption(caption.label.table, caption.label.column));
    return values;
}

SettingValues ScrolledLabelsPage::shownValues() const
{
    SettingValues values;
    for (const CaptionBox &caption : m_captionBoxes)
        values.insert(captionKey(caption.label), caption.box->text());
    return values;
}

void ScrolledLabelsPage::showValues(const SettingValues &values)
{
    for (const CaptionBox &caption : std::as_const(m_captionBoxes))
        ShowFieldText(caption.box, values.value(captionKey(caption.label)).toString());
}

void ScrolledLabelsPage::storeValues(const SettingValues &values)
{
    for (const CaptionBox &caption : std::as_const(m_captionBoxes))
        m_settings.setCaption(caption.label.table, caption.label.column,
                              values.value(captionKey(caption.label)).toString());
}

QString ScrolledLabelsPage::settingCaption(const QString &key) const
{
    const CaptionBox *caption = captionBoxOf(key);
    return caption ? caption->label.builtInName : key;
}

// A linear search over the boxes: the first box whose key matches is returned, and nullptr when
// none does.
const ScrolledLabelsPage::CaptionBox *ScrolledLabelsPage::captionBoxOf(const QString &key) const
{
    for (const CaptionBox &caption : m_captionBoxes) {
        if (captionKey(caption.label) == key)
            return &caption;
    }
    return nullptr;
}

bool ScrolledLabelsPage::eventFilter(QObject *watched, QEvent *event)
{
    // The event is then handed to the base filter rather than consumed here.
    if (event->type() == QEvent::FocusIn) {
        if (auto *box = qobject_cast<QLineEdit *>(watched)) {
            scrollToControl(box);
            box->selectAll();
        }
    }
    return SettingsPage::eventFilter(watched, event);
}

// --- Labels -------------------------------------------------------------------------------

LabelsPage::LabelsPage(Program &program, DatabaseSettings &settings, QWidget *parent)
    : ScrolledLabelsPage(program, settings, parent)
{
    buildControls();
}

void LabelsPage::buildControls()
{
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_viewport->setObjectName(QStringLiteral("Picture1"));
    m_viewport->verticalScrollBar()->setObjectName(QStringLiteral("VScroll1"));

    const QList<FieldLabel> &fields = labelsPageFields();
    // The arrays and name patterns are indexed by the table's enum number, so only fields of the
    // first three tables fit here.
    QList<QLineEdit *> *arrays[] = {&txtDocumentLabel, &txtManualLabel, &txtRevisionLabel};
    const QString names[] = {QStringLiteral("txtDocumentLabel_%1"),
                             QStringLiteral("txtManualLabel_%1"),
                             QStringLiteral("txtRevisionLabel_%1")};
    for (const FieldLabel &field : fields) {
        const int table = int(field.table);
        QLineEdit *box = captionBox(names[table].arg(field.index), field);
        // A hidden field still gets a box, and that box takes part in the values and in checkPage.
        // It gets no row and no place in the tab order.
        box->setVisible(field.shown);
        arrays[table]->append(box);
    }

    // On screen the rows go by group: documents, manuals, revisions.
    int row = 0;
    QList<QWidget *> tabOrder;
    for (int table = 0; table < 3; ++table) {
        m_rows->addWidget(groupHeading(groupName(LabelTable(table))), row++, 0, 1, 2);
        for (const FieldLabel &field : fields) {
            if (int(field.table) != table || !field.shown)
                continue;
            // Looks the box up by field.index. This relies on each table's fields coming in index
            // order from 0, as they were appended above.
            QLineEdit *box = (*arrays[table])[field.index];
            auto *caption = new QLabel(field.builtInName);
            caption->setBuddy(box);
            m_rows->addWidget(caption, row, 0);
            m_rows->addWidget(box, row++, 1);
            tabOrder.append(box);
        }
    }
    // An empty stretching row after the last one keeps the rows at the top.
    m_rows->setRowStretch(row, 1);
    // Tab follows the screen order by group rather than the order in which the boxes were created.
    setTabOrderOf(tabOrder);
    m_viewport->setWidget(m_frame);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_viewport);
}

bool LabelsPage::checkPage()
{
    QStringList texts;
    for (const CaptionBox &caption : std::as_const(m_captionBoxes))
        texts << caption.box->text();
    // Returns true when firstMissingLabel finds no box without text, hidden boxes included.
    // Otherwise it tells the user and returns false.
    if (firstMissingLabel(texts) < 0)
        return true;
    m_program.messages().inform(tr("You must specify a field label for each field"),
                                MsgIcon::Information, this);
    return false;
}

QString LabelsPage::settingCaption(const QString &key) const
{
    const CaptionBox *caption = captionBoxOf(key);
    // Adds the group name, so a key reads as the field's built-in name followed by a group such as
    // (Manuals).
    return caption ? QStringLiteral("%1 (%2)").arg(caption->label.builtInName,
                                                   groupName(caption->label.table))
                   : key;
}

// Takes the band in twips, as scrollToBand does.
void LabelsPage::ScrollToLabel(int top, int bottom)
{
    scrollToBand(top, bottom);
}

// --- User labels --------------------------------------------------------------------------

UserLabelsPage::UserLabelsPage(Program &program, DatabaseSettings &settings, QWidget *parent)
    : ScrolledLabelsPage(program, settings, parent)
{
    buildControls();
}

void UserLabelsPage::buildControls()
{
    m_frame->setObjectName(QStringLiteral("Frame2"));
    m_viewport->setObjectName(QStringLiteral("Picture3"));
    m_viewport->verticalScrollBar()->setObjectName(QStringLiteral("VScroll2"));

    // The first twelve entries are the own fields, and each gets a type combo. The remaining
    // entries are built-in fields and get none.
    const QList<FieldLabel> &fields = userLabelsPageFields();
    for (const FieldLabel &field : fields)
        txtUserLabel.append(captionBox(QStringLiteral("txtUserLabel_%1").arg(field.index), field));
    constexpr int ownFields = 12;
    for (int n = 0; n < ownFields; ++n) {
        auto *type = new QComboBox(m_frame);
        type->setObjectName(QStringLiteral("Combo1_%1").arg(n));
        SetReadName(*type, tr("%1 type").arg(fields[n].builtInName));
        // Combos are not watched by the event filter, so the scroll into view happens here, when
        // the user picks an entry.
        connect(type, &QComboBox::activated, this, [this, type] {
            scrollToControl(type);
            emit edited();
        });
        Combo1.append(type);
    }

    int row = 0;
    QList<QWidget *> tabOrder;
    const auto addRow = [&](int index) {
        auto *caption = new QLabel(fields[index].builtInName);
        caption->setBuddy(txtUserLabel[index]);
        m_rows->addWidget(caption, row, 0);
        m_rows->addWidget(txtUserLabel[index], row, 1);
        tabOrder.append(txtUserLabel[index]);
        // Only the own fields get a third column holding their type combo.
        if (index < ownFields) {
            m_rows->addWidget(Combo1[index], row, 2);
            tabOrder.append(Combo1[index]);
        }
        ++row;
    };
    // Built-in fields are shown first, although they follow the own fields in the list.
    m_rows->addWidget(groupHeading(tr("Built in fields")), row++, 0, 1, 3);
    for (int index = ownFields; index < fields.size(); ++index)
        addRow(index);
    m_rows->addWidget(groupHeading(tr("User Definable Fields")), row++, 0, 1, 3);
    const QString heads[] = {tr("Default Label"), tr("Label"), tr("Field Type")};
    for (int column = 0; column < 3; ++column)
        m_rows->addWidget(new QLabel(heads[column]), row, column);
    ++row;
    for (int index = 0; index < ownFields; ++index)
        addRow(index);
    m_rows->setRowStretch(row, 1);
    setTabOrderOf(tabOrder);
    m_viewport->setWidget(m_frame);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(heading(QStringLiteral("Label10"),
                              tr("Configure the user field labels and types for your system")));
    layout->addWidget(m_viewport);
}

void UserLabelsPage::loadPage()
{
    for (QComboBox *type : std::as_const(Combo1)) {
        // The combos are refilled on every load, before the base load, so the type texts exist
        // when values are shown.
        type->clear();
        for (const UserFieldTypeName &entry : userFieldTypes())
            type->addItem(entry.text, int(entry.type));
    }
    ScrolledLabelsPage::loadPage();
}

SettingValues UserLabelsPage::storedValues() const
{
    SettingValues values = ScrolledLabelsPage::storedValues();
    for (int n = 0; n < Combo1.size(); ++n) {
        const int index = userFieldTypeIndex(m_settings.userFieldType(n));
        // A stored type that has no known name gives an empty text. showValues then finds no entry
        // for it, and storeValues skips that field, so its stored type is kept.
        values.insert(typeKey(n), index < 0 ? QString() : userFieldTypes().at(index).text);
    }
    return values;
}

SettingValues UserLabelsPage::shownValues() const
{
    SettingValues values = ScrolledLabelsPage::shownValues();
    for (int n = 0; n < Combo1.size(); ++n)
        values.insert(typeKey(n), Combo1[n]->currentText());
    return values;
}

void UserLabelsPage::showValues(const SettingValues &values)
{
    ScrolledLabelsPage::showValues(values);
    for (int n = 0; n < Combo1.size(); ++n)
        Combo1[n]->setCurrentIndex(Combo1[n]->findText(values.value(typeKey(n)).toString()));
}

void UserLabelsPage::storeValues(const SettingValues &values)
{
    ScrolledLabelsPage::storeValues(values);
    for (int n = 0; n < Combo1.size(); ++n) {
        // A text that matches no entry changes nothing. Otherwise the entry's data is the type
        // code that is stored.
        const int index = Combo1[n]->findText(values.value(typeKey(n)).toString());
        if (index >= 0)
            m_settings.setUserFieldType(n, Combo1[n]->itemData(index).toInt());
    }
}

QString UserLabelsPage::settingCaption(const QString &key) const
{
    for (int n = 0; n < Combo1.size(); ++n) {
        // Type keys are checked first, and any other key goes to the caption boxes.
        if (typeKey(n) == key)
            return Combo1[n]->accessibleName();
    }
    return ScrolledLabelsPage::settingCaption(key);
}

void UserLabelsPage::ScrollToUserLabel(int top, int bottom)
{
    // Takes the band in twips, as scrollToBand does.
    scrollToBand(top, bottom);
}
