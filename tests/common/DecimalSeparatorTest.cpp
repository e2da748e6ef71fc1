/*
 * Checks that the decimal separator is one global setting that a scope object puts back, and that
 * numbers are written and read as text with whichever separator is current. Each test makes a
 * DecimalSeparatorScope before it changes the separator, so the change does not reach later tests.
 * The float cases run each value under both separators against one expected text, with its point
 * swapped for a comma.
 */
#include "common/DecimalSeparator.h"
#include "common/Value.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(DecimalSeparator, ScopePutsThePreviousSeparatorBackOnEveryPath)
{
    // The point is set before the scope exists, so the point is what each scope must restore. The
    // first block is left at its end and the second by an exception.
    SetDecimalSeparator(QLatin1Char('.'));
    {
        DecimalSeparatorScope scope;
        SetDecimalSeparator(QLatin1Char(','));
        EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
    }
    EXPECT_EQ(DecimalSeparator(), QLatin1Char('.'));

    // The exception runs the scope's destructor while unwinding, before the catch, so the check
    // after the catch sees the point again.
    try {
        DecimalSeparatorScope scope;
        SetDecimalSeparator(QLatin1Char(','));
        throw std::runtime_error("reading failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(DecimalSeparator(), QLatin1Char('.'));
}

struct TextCase {
    double value;
    const char* withPoint;
};

class FloatTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FloatTextTest, WritesAndReadsWithTheCurrentSeparator)
{
    DecimalSeparatorScope scope;
    const TextCase& c = GetParam();
    SetDecimalSeparator(QLatin1Char('.'));
    EXPECT_EQ(FloatToText(c.value), QString::fromLatin1(c.withPoint));
    double back = 0;
    // Fifteen significant digits: the value comes back within the tolerance of the same-value test.
    ASSERT_TRUE(TextToFloat(FloatToText(c.value), back));
    EXPECT_TRUE(SameValue(back, c.value)) << back;

    // The comma form is the point form with its point replaced, so "-0.38" becomes "-0,38". Texts
    // without a point, like "1E20", are the same under both separators.
    SetDecimalSeparator(QLatin1Char(','));
    QString withComma = QString::fromLatin1(c.withPoint);
    withComma.replace(QLatin1Char('.'), QLatin1Char(','));
    EXPECT_EQ(FloatToText(c.value), withComma);
    ASSERT_TRUE(TextToFloat(withComma, back));
    EXPECT_TRUE(SameValue(back, c.value)) << back;
}

// The texts show how values are written: 1/3 stops at fifteen significant digits, 0.00001 stays
// plain while 0.0000015 takes an exponent with a capital E, and whole values have no fraction.
INSTANTIATE_TEST_SUITE_P(Values, FloatTextTest,
                         ::testing::Values(TextCase{0.0, "0"}, TextCase{10.0, "10"}, TextCase{-0.38, "-0.38"},
                                           TextCase{0.1, "0.1"}, TextCase{1.0 / 3.0, "0.333333333333333"},
                                           TextCase{123456.789, "123456.789"}, TextCase{0.00001, "0.00001"},
                                           TextCase{0.0000015, "1.5E-6"}, TextCase{1e20, "1E20"},
                                           TextCase{2147483.647, "2147483.647"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DecimalSeparator, ReaderRefusesTheOtherSeparatorAndGarbage)
{
    DecimalSeparatorScope scope;
    SetDecimalSeparator(QLatin1Char(','));
    double value = 7;
    // Under a comma, text with a point is refused like any other garbage, as are empty text and
    // two commas.
    EXPECT_FALSE(TextToFloat(QStringLiteral("1.5"), value));
    EXPECT_FALSE(TextToFloat(QStringLiteral(""), value));
    EXPECT_FALSE(TextToFloat(QStringLiteral("abc"), value));
    EXPECT_FALSE(TextToFloat(QStringLiteral("1,5,6"), value));
    // Each failed read leaves the output at its old value 7.
    EXPECT_EQ(value, 7);
    // Blanks around the number are accepted.
    EXPECT_TRUE(TextToFloat(QStringLiteral(" 1,5 "), value));
    EXPECT_EQ(value, 1.5);
}

} // namespace
