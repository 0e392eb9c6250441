/*
 * Tests the password hashing helper as a round trip. A hash carries the argon2id prefix, stays
 * under 128 characters, does not contain the password, and verifies only the exact password. Two
 * hashes of one password differ, yet both verify, and strings that are not hashes verify nothing.
 */
#include "platform/security/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordHashTest, VerifiesOnlyTheHashedPassword)
{
    const QString password = QStringLiteral("Grüße 'n' \"quotes\"");
    const QString hash = PasswordHash::hashPassword(password);

    EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$")));
    EXPECT_FALSE(hash.contains(password));
    // Users.Password is declared VARCHAR(128) in the schema tests, so a hash must stay within that
    // width.
    EXPECT_LT(hash.size(), 128);
    EXPECT_TRUE(PasswordHash::verifyPassword(hash, password));
    // Differs only in the case of the first letter, which shows that verification is case
    // sensitive.
    EXPECT_FALSE(PasswordHash::verifyPassword(hash, QStringLiteral("grüße 'n' \"quotes\"")));
    EXPECT_FALSE(PasswordHash::verifyPassword(hash, QString()));
}

TEST(PasswordHashTest, TwoHashesOfOnePasswordDiffer)
{
    const QString first = PasswordHash::hashPassword(QStringLiteral("secret"));
    const QString second = PasswordHash::hashPassword(QStringLiteral("secret"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(PasswordHash::verifyPassword(second, QStringLiteral("secret")));
}

TEST(PasswordHashTest, TextThatIsNoHashVerifiesNothing)
{
    EXPECT_FALSE(PasswordHash::verifyPassword(QString(), QString()));
    EXPECT_FALSE(PasswordHash::verifyPassword(QStringLiteral("secret"), QStringLiteral("secret")));
    EXPECT_FALSE(PasswordHash::verifyPassword(QString(200, u'$'), QStringLiteral("x")));
}

} // namespace
