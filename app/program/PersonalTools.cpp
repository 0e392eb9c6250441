/*
 * Computes, without any window, the states and texts of the main window's tools as lists of
 * entries keyed by band and tool name. An entry made by enabled or visible gives only one of the
 * two properties and leaves the other unset, while a braced entry gives both. afterView and
 * afterSelection join the partial lists in the order the window must apply them, ending with
 * securityCheck. Rights are read through PersonalRights, whose access function asks the session
 * once per right and then answers from a cache its copies share.
 */
#include "app/program/PersonalTools.h"

#include "app/common/ListEntries.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"

#include <QHash>
#include <memory>

namespace {

// These names must equal the band names built in personalBands, or the entries name bands that do
// not exist.
const QString Band2 = QStringLiteral("Band2");
const QString bndTools = QStringLiteral("bndTools");
const QString bndView = QStringLiteral("bndView");
const QString bndAddTo = QStringLiteral("bndAddTo");
const QString bndFile = QStringLiteral("bndFile");

// Gives the enabled state only; std::nullopt leaves visibility out of the entry, and visible below
// does the reverse.
ToolState enabled(const QString &band, const QString &tool, bool on)
{
    return {band, tool, on, std::nullopt};
}

ToolState visible(const QString &band, const QString &tool, bool on)
{
    return {band, tool, std::nullopt, on};
}

// "s" is appended as is: "Document" gives "Documents", and no other plural rule is tried.
QString plural(const QString &word)
{
    return word + QLatin1Char('s');
}

} // namespace

PersonalRights PersonalRights::of(const vuvIVU &session)
{
    // Each right is read from the database once for all the tools that ask for it.
    auto known = std::make_shared<QHash<int, bool>>();
    const auto profile = session.DataServer()->Profile();
    // The session is captured by reference, so the rights must not be used after it is gone. For
    // example, three tools asking for urADDTOPERSONAL cause a single UserAccess call.
    // administrator is fixed when the rights are made and follows a later change only through a
    // new call of of.
    return {[&session, known](eUserRight right) {
                auto found = known->constFind(right);
                if (found == known->constEnd())
                    found = known->insert(right, session.UserAccess(right));
                return *found;
            },
            (profile->SuperUser() || profile->Administrator()) && !session.ReadOnly()};
}

namespace PersonalTools {

// With open false, the tools menu, the view menu, Close Database, Administrative Tools and Login
// as new User are disabled and Database Maintenance is enabled.
QList<ToolState> databaseState(bool open)
{
    const QString menus = QStringLiteral("MnuBand1");
    return {enabled(menus, QStringLiteral("mnuTools"), open),
            enabled(menus, QStringLiteral("View"), open),
            enabled(bndFile, QStringLiteral("Close Database"), open),
            enabled(bndFile, QStringLiteral("Administrative Tools"), open),
            enabled(bndFile, QStringLiteral("Login as new User"), open),
            enabled(bndFile, QStringLiteral("Database Maintenance"), !open)};
}

// Each view tool is disabled only in the view it shows: in view 3, "Documents I Own" is disabled
// and the other three enabled, "Properties" is hidden and "Add to Personal" disabled. A view of 0
// or 5 enables all four.
QList<ToolState> viewTools(int view, const PersonalRights &rights)
{
    return {enabled(Band2, QStringLiteral("Add to Personal"),
                    view == 1 && rights.access(urADDTOPERSONAL)),
            visible(bndTools, QStringLiteral("Properties"), view == 2),
            enabled(bndView, QStringLiteral("Hard Copies"), view != 2),
            enabled(bndView, QStringLiteral("Virtual Copies"), view != 1),
            enabled(bndView, QStringLiteral("Documents I Own"), view != 3),
            enabled(bndView, QStringLiteral("Documents I Approve"), view != 4)};
}

// A braced entry sets enabled and visible together. Document: Open enabled, View enabled as
// mayViewDocument says and shown, ViewM hidden. Manual: Open disabled, View hidden, ViewM enabled
// by urViewManualdetail and shown. Properties is shown only in view 2.
QList<ToolState> itemTools(PersonalSelection selection, int view, bool mayViewDocument,
                           const PersonalRights &rights)
{
    const QString open = QStringLiteral("Open Document");
    const QString viewDocument = QStringLiteral("View");
    const QString viewManual = QStringLiteral("ViewM");
    const QString properties = QStringLiteral("Properties");
    switch (selection) {
    case PersonalSelection::Document:
        return {enabled(Band2, open, true),
                {Band2, viewDocument, mayViewDocument, true},
                visible(Band2, viewManual, false),
                visible(bndTools, properties, view == 2)};
    case PersonalSelection::Manual:
        return {visible(bndTools, properties, view == 2),
                enabled(Band2, open, false),
                visible(Band2, viewDocument, false),
                {Band2, viewManual, rights.access(urViewManualdetail), true}};
    // Nothing, and any value outside the enum, reach the list below: Properties and ViewM hidden,
    // Open and View shown but disabled.
    case PersonalSelection::Nothing:
        break;
    }
    return {visible(bndTools, properties, false),
            {Band2, viewManual, false, false},
            {Band2, open, false, true},
            {Band2, viewDocument, false, true}};
}

// Comes last in afterView and afterSelection, so it overrides them: with mayViewDocument true but
// without urviewdocumentdetail, the tool bar's View ends disabled. The two add tools need both the
// list right and urADDTOPERSONAL.
QList<ToolState> securityCheck(const PersonalRights &rights)
{
    const bool documentList = rights.access(urViewDocumentList);
    const bool manualList = rights.access(urViewManualList);
    const bool addToPersonal = rights.access(urADDTOPERSONAL);
    return {enabled(bndView, QStringLiteral("Master Document List"), documentList),
            enabled(bndAddTo, QStringLiteral("DocList"), documentList && addToPersonal),
            enabled(bndView, QStringLiteral("Manual List"), manualList),
            enabled(bndAddTo, QStringLiteral("ManList"), manualList && addToPersonal),
            enabled(bndView, QStringLiteral("User List"), rights.access(urVIEWUSERLIST)),
            enabled(bndAddTo, QStringLiteral("Remove from Personal List"),
                    rights.access(urRemoveFromPersonal)),
            enabled(Band2, QStringLiteral("View"), rights.access(urviewdocumentdetail)),
            enabled(Band2, QStringLiteral("ViewM"), rights.access(urViewManualdetail)),
            enabled(Band2, QStringLiteral("Add to Personal"), addToPersonal),
            enabled(bndFile, QStringLiteral("Administrative Tools"), rights.administrator),
            enabled(bndTools, QStringLiteral("Change My Password"),
                    rights.access(urEditOwnUserPassword))};
}

QList<ToolState> afterView(int view, PersonalSelection selection, bool mayViewDocument,
                           const PersonalRights &rights)
{
    // viewTools comes first, so the selection's and the rights' entries override it.
    return viewTools(view, rights) + afterSelection(selection, view, mayViewDocument, rights);
}

QList<ToolState> afterSelection(PersonalSelection selection, int view, bool mayViewDocument,
                                const PersonalRights &rights)
{
    return itemTools(selection, view, mayViewDocument, rights) + securityCheck(rights);
}

// Band2 "View" gives bndTools, bndPopup, bndVirtualPopup and bndOwnApprovePopup; any tool of
// bndAddTo gives bndVirtualPopup; a pair not listed gives an empty list.
QStringList sameCommandBands(const QString &band, const QString &tool)
{
    const QStringList itemPopups = {bndTools, QStringLiteral("bndPopup"),
                                    QStringLiteral("bndVirtualPopup")};
    if (band == Band2) {
        if (tool == QLatin1String("Open Document") || tool == QLatin1String("View"))
            return itemPopups + QStringList{QStringLiteral("bndOwnApprovePopup")};
        if (tool == QLatin1String("ViewM"))
            return itemPopups;
        if (tool == QLatin1String("Add to Personal"))
            return {bndTools};
    } else if (band == bndTools && tool == QLatin1String("Properties")) {
        return {QStringLiteral("bndPopup")};
    } else if (band == bndAddTo) {
        return {QStringLiteral("bndVirtualPopup")};
    }
    return {};
}

// With "Procedure" and "Handbook", "Virtual Copies" becomes "Procedures && Handbooks". The Band2
// entries give tips only and leave their captions unset.
QList<ToolText> labels(const QString &document, const QString &manual)
{
    const QString addDocument = QStringLiteral("Add ") + document;
    const QString addManual = QStringLiteral("Add ") + manual;
    const QString popup = QStringLiteral("bndVirtualPopup");
    const QString find = QStringLiteral("bndFind");
    return {
        {bndView, QStringLiteral("Master Document List"), documentListCaption(document)},
        {bndView, QStringLiteral("Manual List"), manualListCaption(manual)},
        {bndView, QStringLiteral("Documents I Approve"), plural(document) + " I Approve"},
        {bndView, QStringLiteral("Documents I Own"), plural(document) + " I Own"},
        // "&&" shows one "&" in a menu.
        {bndView, QStringLiteral("Virtual Copies"), plural(document) + " && " + plural(manual)},
        {bndAddTo, QStringLiteral("DocList"), addDocument},
        {bndAddTo, QStringLiteral("ManList"), addManual},
        {find, QStringLiteral("FDocuments"), document},
        {find, QStringLiteral("FManuals"), manual},
        {popup, QStringLiteral("DocList"), addDocument},
        {popup, QStringLiteral("ManList"), addManual},
        {Band2, QStringLiteral("View"), std::nullopt, "View the " + document + " detail screen"},
        {Band2, QStringLiteral("ViewM"), std::nullopt, "View the " + manual + " detail screen"},
        {Band2, QStringLiteral("Open Document"), std::nullopt, "Open the " + document},
    };
}

// Entry 0 is view 1, so view n is entry n-1; a single "&" is used, as these are chooser entries,
// not menu captions.
QStringList viewChooserItems(const QString &document, const QString &manual)
{
    return {plural(document) + " & " + plural(manual), QStringLiteral("Released Copies"),
            plural(document) + " I Own", plural(document) + " I Approve"};
}

// The word is used as given, in the singular.
QString title(const QString &document)
{
    return QStringLiteral("Tessivo - Personal ") + document;
}

} // namespace PersonalTools
