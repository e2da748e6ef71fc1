#include "trees/NaturalCompare.h"

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

int NaturalCompare(const QString& A, const QString& B)
{
    const QChar* a = A.constData();
    const QChar* b = B.constData();
    const qsizetype la = A.size();
    const qsizetype lb = B.size();
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < la && j < lb) {
        const QChar ca = a[i];
        const QChar cb = b[j];
        if (ca == cb) {
            ++i;
            ++j;
            continue;
        }
        const bool da = IsDigit(ca);
        const bool db = IsDigit(cb);
        // Numbers are compared where both have a digit, or where one number goes on longer than the
        // other after equal digits ("12" against "1a").
        const bool numbers = (da && db) || (da != db && i > 0 && j > 0 && IsDigit(a[i - 1]) && IsDigit(b[j - 1]));
        if (numbers) {
            // Back to the start of the number (the digits before were equal in both).
            while (i > 0 && j > 0 && IsDigit(a[i - 1])) {
                --i;
                --j;
            }
            while (i < la && a[i] == u'0')
                ++i;
            while (j < lb && b[j] == u'0')
                ++j;
            qsizetype na = 0;
            qsizetype nb = 0;
            while (i + na < la && IsDigit(a[i + na]))
                ++na;
            while (j + nb < lb && IsDigit(b[j + nb]))
                ++nb;
            if (na != nb)
                return int(na - nb);
            for (qsizetype k = 0; k < na; ++k)
                if (a[i + k] != b[j + k])
                    return int(a[i + k].unicode()) - int(b[j + k].unicode());
            i += na;
            j += nb;
            continue;
        }
        const int ua = ca.toUpper().unicode();
        const int ub = cb.toUpper().unicode();
        if (ua != ub)
            return ua - ub;
        ++i;
        ++j;
    }
    return int((la - i) - (lb - j));
}
