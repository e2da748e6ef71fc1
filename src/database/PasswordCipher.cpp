/*
 * Turns a password into the stored upper-case hexadecimal text and back. The password's UTF-8
 * bytes become hex text, and the Latin-1 bytes of that text are run through RC4 with the first 256
 * keystream bytes dropped, keyed by the four bytes of an integer. The result is then hex-encoded
 * again. Deciphering strips the outer hex, reruns the same keystream (XOR undoes itself) and
 * strips the inner hex, so a damaged stored text surfaces as ConversionError from either
 * HexToBytes call.
 */
#include "database/PasswordCipher.h"

#include <array>
#include <utility>

namespace {

const char* const kConversionMessage =
    "Ошибка при преобразовании строки шестнадцатеричных кодов в строку символов.";

// Least significant byte first, whatever the host's byte order: key 0x01020304 gives the bytes 04
// 03 02 01. The cast to quint32 keeps the shifts of a negative key well defined.
QByteArray KeyBytes(qint32 key)
{
    const quint32 k = quint32(key);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((k >> (8 * i)) & 0xFF);
    return bytes;
}

// The value 0 to 15 of a digit in either case, or -1 for any other character, which HexToBytes
// turns into ConversionError.
int HexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

ConversionError::ConversionError() : std::runtime_error(kConversionMessage) {}

QString ConversionError::message() const { return QString::fromUtf8(what()); }

QString BytesToHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

QByteArray HexToBytes(const QString& hex)
{
    // Two digits make one byte, so a text such as "ABC" is refused rather than losing its last
    // digit.
    if (hex.size() % 2 != 0)
        throw ConversionError();
    QByteArray bytes(hex.size() / 2, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            throw ConversionError();
        // For example "7F" gives 7 * 16 + 15 = 127.
        bytes[i] = char(high * 16 + low);
    }
    return bytes;
}

QByteArray Rc4Drop256(const QByteArray& key, const QByteArray& data)
{
    std::array<unsigned char, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        // The key repeats cyclically over the 256 steps: with the four bytes from KeyBytes, step i
        // mixes in key[i % 4].
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    int x = 0;
    int y = 0;
    auto nextByte = [&]() {
        x = (x + 1) & 0xFF;
        y = (y + s[x]) & 0xFF;
        std::swap(s[x], s[y]);
        return s[(s[x] + s[y]) & 0xFF];
    };
    // These 256 outputs are thrown away, but the state keeps advancing, so the data is XORed with
    // keystream bytes 257 onward.
    for (int i = 0; i < 256; ++i)
        nextByte();
    QByteArray out(data.size(), '\0');
    for (int i = 0; i < data.size(); ++i)
        out[i] = char(static_cast<unsigned char>(data[i]) ^ nextByte());
    return out;
}

QString EncipherPassword(const QString& password, qint32 key)
{
    const QByteArray plainHex = BytesToHex(password.toUtf8()).toLatin1();
    return BytesToHex(Rc4Drop256(KeyBytes(key), plainHex));
}

QString DecipherPassword(const QString& stored, qint32 key)
{
    const QByteArray plainHex = Rc4Drop256(KeyBytes(key), HexToBytes(stored));
    return QString::fromUtf8(HexToBytes(QString::fromLatin1(plainHex)));
}
