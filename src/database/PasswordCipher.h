#pragma once
// The reversible cipher with which older installations kept the saved password in the settings store:
// upper-case hexadecimal of RC4-drop-256(key = the four little-endian bytes of "CW") applied to the
// upper-case hexadecimal text of the password's UTF-8 bytes. New passwords go to the platform's
// credential store instead; this is kept to read what an older installation left behind.

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Raised for a hexadecimal text of odd length or with a character that is not a hexadecimal digit.
class ConversionError : public std::runtime_error {
public:
    ConversionError();
    QString message() const;
};

QString EncipherPassword(const QString& password, qint32 key);
QString DecipherPassword(const QString& stored, qint32 key);

// Hexadecimal helpers of the cipher: two upper-case digits per byte, and back (throws ConversionError).
QString BytesToHex(const QByteArray& bytes);
QByteArray HexToBytes(const QString& hex);

// RC4 with the first 256 keystream bytes discarded; enciphering and deciphering are the same.
QByteArray Rc4Drop256(const QByteArray& key, const QByteArray& data);
