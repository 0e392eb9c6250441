/*
 * Tests PersonalTools, which answers each event (a view chosen, a selection made, a database
 * opened or closed) with a list of ToolState changes. resolve replays such a list in order into
 * the final enabled and visible state of each "band/tool" key. It applies every change to the
 * named band and to every band that sameCommandBands returns for the tool, and a flag the change
 * leaves unset keeps its earlier value. The tests compare that final state against what the
 * rights, selection and view must give, and check the captions and tooltips that labels builds
 * from the database's words for documents and manuals.
 */
#include "app/program/PersonalTools.h"
#include "tests/app/program/RightsBoundTools.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

namespace {

/// The state every tool is left in after the changes, in order (tools never changed are
/// absent), as "band/tool" -> {enabled, visible}.
struct Net
{
    // A tool first met in a change starts enabled and visible, so a change that sets only one of
    // the two flags leaves the other one on.
    bool enabled = true;
    bool visible = true;
};

// Example: {Band2/View enabled=false} followed by {Band2/View visible=false} resolves to
// Band2/View {false, false}; a later change carrying only visible=true would keep enabled false.
QHash<QString, Net> resolve(const QList<ToolState> &states)
{
    QHash<QString, Net> net;
    for (const ToolState &s : states) {
        // A change to one band's tool also goes to the bands that sameCommandBands names for the
        // same command, so a menu item and its tool-bar twin end up in the same state.
        for (const QString &band :
             QStringList{s.band} + PersonalTools::sameCommandBands(s.band, s.name)) {
            Net &n = net[band + "/" + s.name];
            // value_or keeps the value reached so far whenever this change leaves the flag unset.
            n.enabled = s.enabled.value_or(n.enabled);
            n.visible = s.visible.value_or(n.visible);
        }
    }
    return net;
}

// Returns the keys of the tools left enabled; tools that were never changed are absent from net,
// so they never appear in the set.
QSet<QString> enabledTools(const QHash<QString, Net> &net)
{
    QSet<QString> on;
    for (auto it = net.begin(); it != net.end(); ++it) {
        if (it->enabled)
            on.insert(it.key());
    }
    return on;
}

// Builds a PersonalRights whose check is true only for the rights in granted; the set is captured
// by value, so the check stays valid after this call returns.
PersonalRights rights(QSet<int> granted, bool administrator = false)
{
    return {[granted](eUserRight r) { return granted.contains(r); }, administrator};
}

TEST(PersonalTools, RightsDecideTheRightsBoundTools)
{
    // Each case gives a label for the trace, the rights held, the administrator flag, and the
    // exact set of rights-bound tools that must be enabled; the "all rights" case expects every
    // tool except the last two entries of rightsBoundTools, plus Change My Password.
    const struct
    {
        const char *who;
        QSet<int> granted;
        bool administrator;
        QSet<QString> enabled;
    } cases[] = {
        {"super user",
         {1, 10, 20, 30, 50, 130, 131, 133},
         true,
         QSet<QString>(rightsBoundTools.begin(), rightsBoundTools.end())},
        {"nobody", {}, false, {}},
        {"reader",
         {1, 30, 130},
         false,
         {"bndView/Master Document List", "bndAddTo/DocList", "Band2/View",
          "Band2/Add to Personal"}},
        // Adding to the personal list without seeing the document list: the tool bar's
        // "Add to Personal" still opens, its "Add Documents" stays off.
        {"no document list",
         {10, 50, 130, 131},
         false,
         {"bndView/Manual List", "bndAddTo/ManList", "bndAddTo/Remove from Personal List",
          "Band2/ViewM", "Band2/Add to Personal"}},
        // Every right of a workgroup, yet no administrator: no administrative tools.
        {"all rights",
         {1, 10, 20, 30, 50, 130, 131, 133},
         false,
         QSet<QString>(rightsBoundTools.begin(), rightsBoundTools.end() - 2)
             << "bndTools/Change My Password"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        // View 1 with nothing selected, so that only the rights and the administrator flag can
        // change which of these tools are on.
        const auto net = resolve(PersonalTools::afterView(1, PersonalSelection::Nothing, false,
                                                          rights(c.granted, c.administrator)));
        QSet<QString> on;
        // Only the rights-bound tools are compared; a tool missing from net reads as a default
        // Net, which is enabled, so such a tool counts as on.
        for (const QString &tool : rightsBoundTools) {
            if (net.value(tool).enabled)
                on.insert(tool);
        }
        EXPECT_EQ(on, c.enabled);
    }
}

TEST(PersonalTools, ARightWinsOverTheSelection)
{
    // An owner of the selected document without the right to see details: disabled.
    auto net =
        resolve(PersonalTools::afterSelection(PersonalSelection::Document, 1, true, rights({})));
    // Both the tool-bar View and the pop-up View must be off.
    EXPECT_FALSE(net["Band2/View"].enabled);
    EXPECT_FALSE(net["bndPopup/View"].enabled);
    // With the right but neither owner nor approver: the right decides as well.
    net =
        resolve(PersonalTools::afterSelection(PersonalSelection::Document, 1, false, rights({30})));
    EXPECT_TRUE(net["Band2/View"].enabled);
    // "Add to Personal" outside view 1 comes back with the right.
    net = resolve(PersonalTools::afterView(3, PersonalSelection::Nothing, false, rights({130})));
    EXPECT_TRUE(net["Band2/Add to Personal"].enabled);
    EXPECT_TRUE(net["bndTools/Add to Personal"].enabled);
}

TEST(PersonalTools, TheSelectionDecidesWhichItemToolsShow)
{
    // Every right plus administrator, so that only the selection and the view can hide or disable
    // the item tools.
    const auto all = rights({1, 10, 20, 30, 50, 130, 131, 133}, true);
    const struct
    {
        PersonalSelection selection;
        int view;
        bool open, viewShown, viewEnabled, manualShown, properties;
    } cases[] = {
        {PersonalSelection::Document, 1, true, true, true, false, false},
        {PersonalSelection::Document, 2, true, true, true, false, true},
        {PersonalSelection::Manual, 2, false, false, false, true, true},
        // The right to see details enables "View" even with nothing to show.
        {PersonalSelection::Nothing, 1, false, true, true, false, false},
    };
    for (const auto &c : cases) {
        // The trace value is the selection times ten plus the view, so each case reads as one
        // number in a failure message.
        SCOPED_TRACE(int(c.selection) * 10 + c.view);
        const auto net = resolve(PersonalTools::afterView(c.view, c.selection, true, all));
        // The item tools must agree across the tool bar, the tools menu and both pop-ups; the band
        // name is streamed so a failure shows which one differs.
        for (const QString band : {"Band2", "bndTools", "bndPopup", "bndVirtualPopup"}) {
            EXPECT_EQ(net[band + "/Open Document"].enabled, c.open) << band.toStdString();
            EXPECT_EQ(net[band + "/View"].visible, c.viewShown) << band.toStdString();
            EXPECT_EQ(net[band + "/ViewM"].visible, c.manualShown) << band.toStdString();
        }
        // View is checked as usable (enabled and shown together), so a hidden View passes whatever
        // its enabled flag is.
        EXPECT_EQ(net["Band2/View"].enabled && net["Band2/View"].visible,
                  c.viewEnabled && c.viewShown);
        EXPECT_EQ(net["bndTools/Properties"].visible, c.properties);
        EXPECT_EQ(net["bndPopup/Properties"].visible, c.properties);
    }
}

TEST(PersonalTools, EveryViewToolButTheCurrentOne)
{
    const QStringList viewTools = {"Virtual Copies", "Hard Copies", "Documents I Own",
                                   "Documents I Approve"};
    // View 0 matches none of the four tools, so all four are enabled there; in views 1 to 4 only
    // the current view's own tool is off.
    for (int view = 0; view <= 4; ++view) {
        SCOPED_TRACE(view);
        const auto net = resolve(PersonalTools::viewTools(view, rights({130})));
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(net["bndView/" + viewTools[n - 1]].enabled, n != view);
        // Even with right 130 held, Add to Personal is enabled only in view 1, and Properties is
        // shown only in view 2.
        EXPECT_EQ(net["Band2/Add to Personal"].enabled, view == 1);
        EXPECT_EQ(net["bndTools/Properties"].visible, view == 2);
    }
}

TEST(PersonalTools, TheDatabaseStateSwitchesTheFileCommands)
{
    for (const bool open : {true, false}) {
        // Only enabled tools are compared, so these sets also assert that every other tool
        // databaseState changes is turned off.
        const auto on = enabledTools(resolve(PersonalTools::databaseState(open)));
        const QSet<QString> needDatabase = {
            "MnuBand1/mnuTools", "MnuBand1/View", "bndFile/Close Database",
            "bndFile/Administrative Tools", "bndFile/Login as new User"};
        // Open: the five database commands are on and Database Maintenance is off. Closed: only
        // Database Maintenance is on.
        EXPECT_EQ(on, open ? needDatabase : QSet<QString>{"bndFile/Database Maintenance"});
    }
}

TEST(PersonalTools, CaptionsCarryTheDatabasesWords)
{
    QHash<QString, QString> captions;
    QHash<QString, QString> tips;
    // labels gives an optional caption and an optional tooltip for each tool; only the ones that
    // are set are collected, keyed "band/tool".
    for (const ToolText &t : PersonalTools::labels("Policy", "Binder")) {
        if (t.caption)
            captions[t.band + "/" + t.tool] = *t.caption;
        if (t.tooltip)
            tips[t.band + "/" + t.tool] = *t.tooltip;
    }
    // Captions keep an ampersand access key, and plurals are formed by adding "s" to the
    // database's word, which gives "Policys".
    EXPECT_EQ(captions["bndView/Master Document List"], "P&olicy List");
    EXPECT_EQ(captions["bndView/Manual List"], "&Binder List");
    EXPECT_EQ(captions["bndView/Documents I Own"], "Policys I Own");
    EXPECT_EQ(captions["bndView/Documents I Approve"], "Policys I Approve");
    // A literal ampersand in a caption is doubled so that it is not taken as an access key.
    EXPECT_EQ(captions["bndView/Virtual Copies"], "Policys && Binders");
    EXPECT_EQ(captions["bndAddTo/DocList"], "Add Policy");
    EXPECT_EQ(captions["bndVirtualPopup/ManList"], "Add Binder");
    EXPECT_EQ(captions["bndFind/FManuals"], "Binder");
    EXPECT_EQ(tips["Band2/View"], "View the Policy detail screen");
    EXPECT_EQ(tips["Band2/ViewM"], "View the Binder detail screen");
    EXPECT_EQ(tips["Band2/Open Document"], "Open the Policy");
    // The view chooser's items carry the same words with a single plain ampersand and no access
    // key.
    EXPECT_EQ(PersonalTools::viewChooserItems("Policy", "Binder"),
              QStringList(
                  {"Policys & Binders", "Released Copies", "Policys I Own", "Policys I Approve"}));
    EXPECT_EQ(PersonalTools::title("Policy"), "Tessivo - Personal Policy");
}

} // namespace
