#include "PasswordHash.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace {

void initialiseSodium()
{
    // sodium_init is safe to call from several threads; doing it once is enough.
    static const bool initialised = sodium_init() >= 0;
    if (!initialised)
        throw std::runtime_error("The password hashing library could not be started.");
}

} // namespace

QString PasswordHash::hashPassword(const QString &password)
{
    initialiseSodium();
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("Not enough memory to hash the password.");
    }
    return QString::fromLatin1(hash);
}

bool PasswordHash::verifyPassword(const QString &stored, const QString &given)
{
    initialiseSodium();
    const QByteArray text = stored.toLatin1();
    if (text.isEmpty() || text.size() >= crypto_pwhash_STRBYTES)
        return false;
    // The library takes the hash in a buffer of its own fixed size.
    char hash[crypto_pwhash_STRBYTES] = {};
    std::copy(text.cbegin(), text.cend(), hash);
    const QByteArray utf8 = given.toUtf8();
    return crypto_pwhash_str_verify(hash, utf8.constData(), quint64(utf8.size())) == 0;
}
