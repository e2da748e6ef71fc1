#pragma once
// The process-wide decimal separator. Numbers in exchange files are written with it; a file records the
// separator it was written with and the reader adopts it, so whoever starts a read puts the previous
// separator back afterwards (DecimalSeparatorScope does that on every path out of a scope).

#include <QChar>
#include <QString>

QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);

// Restores the separator that was in force when the scope began.
class DecimalSeparatorScope {
public:
    DecimalSeparatorScope();
    ~DecimalSeparatorScope();
    DecimalSeparatorScope(const DecimalSeparatorScope&) = delete;
    DecimalSeparatorScope& operator=(const DecimalSeparatorScope&) = delete;

private:
    QChar saved_;
};

// A real as text with the current separator: up to 15 significant digits, no trailing zeros, the
// exponent form ("1.5E-7", "1E20") for magnitudes below 1e-5 or with more than 15 integer digits.
QString FloatToText(double value);

// The same text into a buffer (for writers of many numbers); returns its length.
int FloatToChars(double value, char (&buffer)[40]);

// Text to real with the current separator; blanks around the number are allowed, an exponent too.
// Returns false (and leaves value untouched) for anything else.
bool TextToFloat(const QString& text, double& value);
