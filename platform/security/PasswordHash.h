#pragma once

#include <QString>

/// Salted password hashes (Argon2id) in the self-describing text form that is stored in
/// place of a password. Nothing here keeps, logs or decodes a password.
class PasswordHash
{
public:
    /// A new hash of `password` with a fresh random salt, at most 127 ASCII characters.
    /// Two hashes of one password differ. Throws std::runtime_error when the hashing
    /// library cannot start or runs out of memory.
    static QString hashPassword(const QString &password);

    /// True when `given` is the password that `stored` was made from; false for any other
    /// password and for a `stored` text that is not such a hash.
    static bool verifyPassword(const QString &stored, const QString &given);
};
