/*
 * Checks the value helpers: when a value is worth writing, the marker for a real that is not set,
 * comparing reals within a tolerance, and rounding a voltage to its standard class. Each test runs
 * a table of inputs against expected results.
 */
#include "common/Value.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct SignificanceCase {
    const char* name;
    QVariant value;
    bool expected;
};

class HasValueTest : public ::testing::TestWithParam<SignificanceCase> {};

TEST_P(HasValueTest, DecidesWhetherAValueIsWorthWriting)
{
    EXPECT_EQ(HasValue(GetParam().value), GetParam().expected) << GetParam().name;
}

// Text counts unless it is empty, "0" or a single blank, so two blanks and "00" count. Numbers
// count when they are not zero. A typed null counts, but a QVariant with no type does not. The
// zero date 1899-12-30 does not count.
INSTANTIATE_TEST_SUITE_P(
    Values, HasValueTest,
    ::testing::Values(SignificanceCase{"empty text", QVariant(QString()), false},
                      SignificanceCase{"text 0", QVariant(QStringLiteral("0")), false},
                      SignificanceCase{"one blank", QVariant(QStringLiteral(" ")), false},
                      SignificanceCase{"two blanks", QVariant(QStringLiteral("  ")), true},
                      SignificanceCase{"text 00", QVariant(QStringLiteral("00")), true},
                      SignificanceCase{"text 0.0", QVariant(QStringLiteral("0.0")), true},
                      SignificanceCase{"Cyrillic text", QVariant(QStringLiteral("ТП-1")), true},
                      SignificanceCase{"integer 0", QVariant(0), false},
                      SignificanceCase{"real 0.0", QVariant(0.0), false},
                      SignificanceCase{"integer -1", QVariant(-1), true},
                      SignificanceCase{"real 0.001", QVariant(0.001), true},
                      SignificanceCase{"64-bit zero", QVariant(qint64(0)), false},
                      SignificanceCase{"false", QVariant(false), false},
                      SignificanceCase{"true", QVariant(true), true},
                      SignificanceCase{"database NULL integer", QVariant(QMetaType(QMetaType::Int)), true},
                      SignificanceCase{"database NULL text", QVariant(QMetaType(QMetaType::QString)), true},
                      SignificanceCase{"no value at all", QVariant(), false},
                      SignificanceCase{"zero date", QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), false},
                      SignificanceCase{"a real date", QVariant(QDateTime(QDate(2024, 1, 31), QTime(0, 0))), true}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other byte, including
        // each byte of the Cyrillic, becomes an underscore.
        std::string name;
        for (const char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(NotSet, IsTheQuietNanWithItsExactBitPattern)
{
    // The marker is one exact NaN bit pattern. A NaN with its sign or lowest bit changed is
    // therefore not the marker.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(kNotSet), 0x7FF8000000000000ULL);
    EXPECT_TRUE(IsNotSet(kNotSet));
    EXPECT_FALSE(IsNotSet(0.0));
    // Another NaN is not the marker.
    EXPECT_FALSE(IsNotSet(-std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(IsNotSet(std::bit_cast<double>(0x7FF8000000000001ULL)));
}

struct SameCase {
    double a;
    double b;
    bool same;
};

class SameValueTest : public ::testing::TestWithParam<SameCase> {};

TEST_P(SameValueTest, ComparesWithinTheRelativeTolerance)
{
    const SameCase& c = GetParam();
    EXPECT_EQ(SameValue(c.a, c.b), c.same) << c.a << " vs " << c.b;
    // Both argument orders are checked, and ValueDiffers must always be the opposite.
    EXPECT_EQ(SameValue(c.b, c.a), c.same) << "symmetric";
    EXPECT_EQ(ValueDiffers(c.a, c.b), !c.same);
}

// The cases bound the tolerance. Near 1, 0.5e-12 apart is the same and 3e-12 is not. Near 0,
// 0.9e-12 is the same and 2e-12 is not. Near 1e6 the bound scales to between 0.5e-6 and 2e-6. Two
// markers are the same, but a marker and zero are not.
INSTANTIATE_TEST_SUITE_P(Cases, SameValueTest,
                         ::testing::Values(SameCase{kNotSet, kNotSet, true}, SameCase{kNotSet, 0.0, false},
                                           SameCase{1.0, 1.0 + 0.5e-12, true}, SameCase{1.0, 1.0 + 3e-12, false},
                                           SameCase{0.0, 0.9e-12, true}, SameCase{0.0, 2e-12, false},
                                           SameCase{1e6, 1e6 + 0.5e-6, true}, SameCase{1e6, 1e6 + 2e-6, false},
                                           SameCase{-5.0, 5.0, false}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(NominalVoltageClass, StandardVoltages)
{
    // Values between classes go down or up at a cut: 14.4 gives 10 and 14.5 gives 15, 649 gives
    // 500 and 650 gives 1150. 0.04 is below every class and gives 0, and 0.4 gives 0.38.
    struct Case {
        double voltage, expected;
    } cases[] = {
        {0, 0},    {0.04, 0},   {0.22, 0.22}, {0.4, 0.38}, {0.66, 0.66}, {3.3, 3},   {6.3, 6},     {10.5, 10},
        {14.4, 10}, {14.5, 15}, {14.6, 15},   {20, 20},    {27.5, 27.5}, {35, 35},  {110, 110},   {150, 150},
        {220, 220}, {330, 330}, {500, 500},   {649, 500},  {650, 1150},  {700, 1150}, {1150, 1150},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NominalVoltageClass(c.voltage), c.expected) << c.voltage;
}

} // namespace
