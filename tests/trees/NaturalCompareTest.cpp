// The natural order of captions: numbers by value, letters without regard to case.
#include "trees/NaturalCompare.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Reduces any comparison result to -1, 0 or 1, so the cases check only the direction
// NaturalCompare answers with and not its size; for example 7 becomes 1.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST(NaturalCompare, NumbersByValueLettersWithoutCase)
{
    // Each row gives the sign expected for comparing a with b. The loop also checks b with a, so
    // every row tests both orders.
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Ф-2", "Ф-10", -1},
        {"ф-1", "Ф-2", -1},
        {"Ф-10", "ф-1", 1},
        {"ТП-007", "ТП-7", 0},     // leading zeros do not count
        {"ТП-007", "ТП-8", -1},
        {"Садовая", "САДОВАЯ", 0},
        {"ул. Садовая, 2", "ул. Садовая, 10", -1},
        {"12", "1a", 1},           // the longer number wins where the shorter one already ended
        {"1a", "12", -1},
        {"a1b", "a1c", -1},
        {"x", "xy", -1},
        {"xy", "x", 1},
        {"", "", 0},
        {"", "a", -1},
        {"2С [10.00 кВ]", "10С [6.00 кВ]", -1},
        {"10.00 кВ", "6.00 кВ", 1},
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(Sign(NaturalCompare(a, b)), c.sign) << c.a << " / " << c.b;
        // The reversed comparison must give the opposite sign, and 0 stays 0.
        EXPECT_EQ(Sign(NaturalCompare(b, a)), -c.sign) << c.b << " / " << c.a;
    }
}

TEST(NaturalCompare, SortsCaptionsAsTheTreeShowsThem)
{
    QStringList captions = {"Ф-10", "ТП-3", "Ф-2", "ф-1", "ТП-20", "Ф-100", "ТП-003a"};
    // Sorting needs a strict order, so the comparator takes only results below zero.
    std::stable_sort(captions.begin(), captions.end(),
                     [](const QString& a, const QString& b) { return NaturalCompare(a, b) < 0; });
    // "ТП-3" and "ТП-003a" are equal up to the end of the number, since 3 equals 003 by value. The
    // shorter one then comes first. "ф-1" comes before "Ф-2" because case is ignored.
    EXPECT_EQ(captions, (QStringList{"ТП-3", "ТП-003a", "ТП-20", "ф-1", "Ф-2", "Ф-10", "Ф-100"}));
}

} // namespace
