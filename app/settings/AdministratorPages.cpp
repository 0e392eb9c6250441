/*
 * Keeps the settings window's page table as one static list in tree order and answers lookups on
 * it: the page with a given number, the number inside a node key, and whether a page belongs to
 * the users' labels and keywords.
 */
#include "app/settings/AdministratorPages.h"

#include <algorithm>

const QList<AdministratorPage> &administratorPages()
{
    // Each root precedes the pages naming it as parentKey, and the list follows tree order rather
    // than number order, which is why 10 comes before 6.
    static const QList<AdministratorPage> pages = {
        {0, "P0", "Tessivo", {}, ApplyButton::Hidden, 31},
        {1, "P1", "General", "P0", ApplyButton::Shown, 31},
        {2, "P2", "Labels", "P0", ApplyButton::Shown, 32},
        {3, "P3", "Keywords", "P0", ApplyButton::Hidden, 33},
        {4, "P4", "Reports", "P0", ApplyButton::Hidden, 34},
        {5, "P5", "Document Options", "P0", ApplyButton::Shown, 36},
        {10, "P10", "User/Action System", {}, ApplyButton::Unchanged, 31},
        {6, "P6", "User & Action Settings", "P10", ApplyButton::Shown, 81},
        {7, "P7", "User Labels", "P10", ApplyButton::Shown, 35},
        {8, "P8", "User Keywords", "P10", ApplyButton::Hidden, 78},
        {9, "P9", "Action Options", "P10", ApplyButton::Shown, 79},
    };
    return pages;
}

const AdministratorPage *administratorPage(int number)
{
    const QList<AdministratorPage> &pages = administratorPages();
    const auto found =
        std::find_if(pages.cbegin(), pages.cend(),
                     [number](const AdministratorPage &p) { return p.number == number; });
    return found == pages.cend() ? nullptr : &*found;
}

int pageNumberOfKey(const QString &key)
{
    bool ok = false;
    // mid(1) drops the leading character: "P10" gives 10, while "P" or "Px" fails the conversion
    // and gives -1.
    const int number = key.mid(1).toInt(&ok);
    return ok ? number : -1;
}

bool isUserDataSetPage(int number)
{
    return number == 7 || number == 8;
}
