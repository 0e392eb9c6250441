// The order text is sorted in for people, the same whatever the system's locale.
#include "platform/runtime/GeneralOrder.h"
#include "tests/support/GeneralOrderNames.h"

#include <QLocale>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>
#include <unicode/uloc.h>

namespace {

int sign(int n)
{
    return (n > 0) - (n < 0);
}

/// `names` sorted by compare() and by the UTF-8 comparison; both must agree.
void expectSortedAs(const QStringList &names, const QStringList &expected)
{
    QStringList byCompare = names;
    std::sort(byCompare.begin(), byCompare.end(), GeneralOrder::Less());
    EXPECT_EQ(byCompare, expected);

    QStringList byUtf8 = names;
    std::sort(byUtf8.begin(), byUtf8.end(), [](const QString &a, const QString &b) {
        const QByteArray x = a.toUtf8(), y = b.toUtf8();
        return GeneralOrder::compareUtf8(x.constData(), x.size(), y.constData(), y.size()) < 0;
    });
    EXPECT_EQ(byUtf8, expected);
}

TEST(GeneralOrder, AccentedLettersGoWithTheirBaseLettersThenAccentAndCaseDecide)
{
    expectSortedAs(shuffledGeneralOrderNames(), generalOrderNames);
    // Names the same but for their case: lower case first, after the accent decided.
    expectSortedAs({"Müller", "MULLER", "müller", "Muller", "muller"},
                   {"muller", "Muller", "MULLER", "müller", "Müller"});
    // As the names are read, not as their characters are coded: a letter and its accent as one
    // character or as two are the same name.
    EXPECT_EQ(GeneralOrder::compare(u"Mu\u0308ller", u"Müller"), 0);
    for (const auto &[a, b, order] :
         {std::tuple{"", "a", -1}, std::tuple{"a", "a", 0}, std::tuple{"2 Audit", "10 Audit", 1},
          std::tuple{"\xff", "a", 1}}) {
        EXPECT_EQ(sign(GeneralOrder::compareUtf8(a, qstrlen(a), b, qstrlen(b))), order)
            << a << " / " << b;
    }
}

// Swedish sorts Ä after Z: the general order does not follow the system's locale. (Each test
// runs in a process of its own, so the order is first used here under the Swedish default.)
TEST(GeneralOrder, TheSystemsLocaleChangesNothing)
{
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault("sv_SE", &status);
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_LT(GeneralOrder::compare(u"Ärger", u"Zeichnung"), 0);
    expectSortedAs(shuffledGeneralOrderNames(), generalOrderNames);
    uloc_setDefault("en_US", &status);
    QLocale::setDefault(QLocale::c());
}

} // namespace
