/*
 * Checks the password cipher: a fixed password and key give a known hexadecimal text, and every
 * pairing of sample passwords and keys deciphers back to the password. It also checks that the key
 * changes the stored text, and that malformed text, or text read under the wrong key, raises
 * ConversionError with its fixed message.
 */
#include "database/PasswordCipher.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordCipher, MatchesAnIndependentRc4Drop256)
{
    // Computed with OpenSSL's RC4 over 256 zero bytes followed by the hexadecimal password text.
    EXPECT_EQ(EncipherPassword(QStringLiteral("Пароль1"), 0x12345678),
              QStringLiteral("B05D08C62E142A93E8FE909F11D31D95A3B7D41C778841B49D74"));
}

TEST(PasswordCipher, DeciphersToTheSavedPasswordForAnyText)
{
    for (const QString& password : {QStringLiteral("masterkey"), QStringLiteral("Пароль с пробелами"),
                                    QStringLiteral(""), QStringLiteral("ключ№1!\"'")}) {
        // The keys cover zero, minus one and both ends of the signed 32-bit range, so sign
        // handling of the key is exercised.
        for (const qint32 key : {0, -1, 0x7FFFFFFF, qint32(0x80000000), 12345}) {
            const QString stored = EncipherPassword(password, key);
            EXPECT_EQ(DecipherPassword(stored, key), password) << key;
            // The stored text must hold no lowercase letters.
            EXPECT_EQ(stored, stored.toUpper());
        }
    }
}

TEST(PasswordCipher, StoredTextChangesWithTheKey)
{
    EXPECT_NE(EncipherPassword(QStringLiteral("secret"), 1), EncipherPassword(QStringLiteral("secret"), 2));
}

TEST(PasswordCipher, DamagedTextRaisesTheConversionError)
{
    const QString expected =
        QStringLiteral("Ошибка при преобразовании строки шестнадцатеричных кодов в строку символов.");
    // The three inputs cover an odd number of digits, letters that are not hexadecimal, and a bad
    // digit in the middle of otherwise valid pairs.
    for (const QString& bad : {QStringLiteral("ABC"), QStringLiteral("ZZ"), QStringLiteral("0G12")}) {
        try {
            DecipherPassword(bad, 1);
            ADD_FAILURE() << "no error for " << bad.toStdString();
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.message(), expected);
        }
    }
    // A valid hexadecimal text under the wrong key does not decipher to hexadecimal digits.
    const QString stored = EncipherPassword(QStringLiteral("secret"), 1);
    EXPECT_THROW(DecipherPassword(stored, 2), ConversionError);
}

} // namespace
