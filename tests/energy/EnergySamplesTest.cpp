/*
 * Tests the energy sample class TWInfoCHA through Sample, which only fixes the nominal voltage. A
 * sample derives its power factor, maximum power, fill factor and squared form factor from
 * whichever energies, voltage, current, period length and explicit factors are set, and its
 * setters drop values that would contradict a new one. The tests trace these derivations, the
 * period length taken from a sample period, comparison, copying, indexed parameters, the
 * power-factor helpers and the shared current-sample record. BareSample is a second TWInfoCommon
 * family that a Sample must neither equal nor copy from.
 */
#include "common/Value.h"
#include "energy/EnergySamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <typeinfo>

namespace {

// An energy sample of a feeder of a given nominal voltage; the settings serve their defaults
// (10 kV: power factor 0.85, fill factor 0.5).
class Sample : public TWInfoCHA {
public:
    // A null period info leaves the default period, whose ident is 0 and which has no dates, so
    // T() stays 0 until it is set.
    explicit Sample(double unom = 10, PSamplePeriodInfo info = nullptr) : TWInfoCHA(info), unom_(unom) {}
    double Unom() const override { return unom_; }

private:
    double unom_;
};

// An energy sample without voltage and current: another family than the samples above.
class BareSample : public TWInfoCommon {
public:
    // No current or power is ever known here, so MaxPower is never set and ClearImax has nothing
    // to clear.
    double MaxPower() const override { return kNotSet; }
    void ClearImax() override {}
    double Unom() const override { return 10; }
    PSamplePeriodInfo SamplePeriodInfo() const override { return &DefaultSamplePeriodInfo(); }
    void SetSamplePeriodInfo(PSamplePeriodInfo) override {}
};

// Ident 5, spanning a 31-day month, so a sample in this period has T() = 31 × 24 = 744 hours.
TSamplePeriodInfo January()
{
    TSamplePeriodInfo period;
    period.Ident = 5;
    period.SampleDate1 = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    period.SampleDate2 = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
    return period;
}

// The maximum power for U = 10 and Imax = 100 is kSqrt3 × 10 × 100 = kSqrt3 × 1000.
constexpr double kSqrt3 = 1.7320508075688772;

TEST(EnergySample, DerivedValues)
{
    // Expected values for each case; kNotSet means the value must be not set. For example, Wa 120
    // and Wr 90 give an apparent energy of 150 and CalcKzap = 150 / 1732.05 / 8760 × 1000 ≈
    // 0.0099. That is below 1/7, so Kzap falls back to 0.5 and sqrKfg = (2 × 0.5 + 1) / (3 × 0.5)
    // = 4/3.
    struct Case {
        const char* name;
        std::function<void(Sample&)> fill;
        double cosFi, maxPower, calcKzap, kzap, sqrKfg;
    } cases[] = {
        {"nothing known: the defaults of 10 kV", [](Sample&) {}, 0.85, kNotSet, 0.5, 0.5, 4.0 / 3},
        {"a fill factor far below 1/7 gives the default",
         [](Sample& s) { s.SetWa(120); s.SetWr(90); s.SetU(10); s.SetImax(100); s.SetT(8760); },
         0.8, kSqrt3 * 1000, 150 / (kSqrt3 * 1000) / 8760 * 1000, 0.5, 4.0 / 3},
        {"power factor turned into Wr",
         [](Sample& s) { s.SetWa(2000); s.SetCosFi(0.8); s.SetU(10); s.SetImax(100); s.SetT(2000); },
         0.8, kSqrt3 * 1000, 2500 / (kSqrt3 * 1000) / 2000 * 1000, 0.72168783648703,
         (2 * 0.72168783648703 + 1) / (3 * 0.72168783648703)},
        {"without Wr the power factor gives the apparent energy",
         [](Sample& s) { s.SetWa(1700); s.SetU(10); s.SetImax(100); s.SetT(2000); },
         0.85, kSqrt3 * 1000, 2000 / (kSqrt3 * 1000) / 2000 * 1000, 2000 / (kSqrt3 * 1000) / 2000 * 1000,
         (2 * 0.5773502691896258 + 1) / (3 * 0.5773502691896258)},
        {"explicit fill factor", [](Sample& s) { s.SetU(10); s.SetImax(100); s.SetKzap(0.5); }, 0.85, kNotSet, 0.5,
         0.5, 4.0 / 3},
        {"explicit fill factor out of range", [](Sample& s) { s.SetKzap(0.1); }, 0.85, kNotSet, 0.1, 0.5, 4.0 / 3},
        {"explicit squared form factor is clamped", [](Sample& s) { s.SetsqrKfg(5); }, 0.85, kNotSet, kNotSet,
         kNotSet, 3},
        {"squared form factor below 1", [](Sample& s) { s.SetsqrKfg(0.5); }, 0.85, kNotSet, kNotSet, kNotSet, 1},
        {"the given-loads marker is no energy", [](Sample& s) { s.SetWa(-1); s.SetWr(0.9); }, 0.9, kNotSet, 0.5, 0.5,
         4.0 / 3},
        {"a power factor kept in Wr", [](Sample& s) { s.SetCosFi(0.6); }, 0.6, kNotSet, 0.5, 0.5, 4.0 / 3},
    };
    // The squared form factor follows the fill factor k as (2k + 1) / (3k), and an explicit value
    // is clamped to [1, 3]; k = 1/7 gives 3 and k = 1 gives 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        c.fill(s);
        EXPECT_NEAR(s.CosFi(), c.cosFi, 1e-9);
        // The not-set marker is checked with IsNotSet rather than by closeness.
        const auto expectValue = [](double actual, double expected) {
            if (IsNotSet(expected))
                EXPECT_TRUE(IsNotSet(actual)) << actual;
            else
                EXPECT_NEAR(actual, expected, 1e-9);
        };
        expectValue(s.MaxPower(), c.maxPower);
        expectValue(s.CalcKzap(), c.calcKzap);
        expectValue(s.Kzap(), c.kzap);
        expectValue(s.sqrKfg(), c.sqrKfg);
        // GetParam by index reads the same derived value as sqrKfg().
        EXPECT_DOUBLE_EQ(s.GetParam(TWInfoCommon::pSqrKfg), s.sqrKfg());
    }
}

TEST(EnergySample, SettersClearWhatNoLongerHolds)
{
    Sample s;
    EXPECT_TRUE(s.Empty());
    s.SetU(10);
    s.SetImax(100);
    EXPECT_FALSE(s.Empty());
    // Setting the fill factor drops the current, since voltage and current would derive a fill
    // factor of their own; sqrKfg follows as 4/3.
    s.SetKzap(0.5);
    EXPECT_TRUE(IsNotSet(s.Imax()));
    EXPECT_DOUBLE_EQ(s.Kzap(), 0.5);
    EXPECT_NEAR(s.sqrKfg(), 4.0 / 3, 1e-12);
    EXPECT_FALSE(s.Empty()); // the fill factor is known

    // An explicit squared form factor in turn drops the fill factor.
    s.SetsqrKfg(2);
    EXPECT_TRUE(IsNotSet(s.Kzap()));
    EXPECT_DOUBLE_EQ(s.sqrKfg(), 2);
    // Voltage and current together make both shape factors derived again.
    s.SetImax(100);
    EXPECT_TRUE(IsNotSet(s.CalcSqrKfg()) == false);
    EXPECT_DOUBLE_EQ(s.Kzap(), 0.5); // derived: without a period length, the default

    // A current that is not above 0 is ignored.
    s.SetImax(0);
    s.SetImax(-3);
    EXPECT_DOUBLE_EQ(s.Imax(), 100);
    s.SetImax(kNotSet);
    EXPECT_TRUE(IsNotSet(s.Imax()));

    // Power factors out of range are ignored; not set forgets Wr.
    s.SetWa(100);
    s.SetCosFi(0.6);
    // With Wa 100 and a power factor of 0.6, Wr = 100 × 0.8 / 0.6 ≈ 133.33.
    EXPECT_NEAR(s.Wr(), 133.3333333333, 1e-9);
    s.SetCosFi(1.5);
    EXPECT_NEAR(s.Wr(), 133.3333333333, 1e-9);
    s.SetCosFi(kNotSet);
    EXPECT_TRUE(IsNotSet(s.Wr()));

    s.Clear();
    EXPECT_TRUE(s.Empty());
    EXPECT_TRUE(IsNotSet(s.Wa()));
    EXPECT_DOUBLE_EQ(s.U(), 10); // the voltage stays
}

TEST(EnergySample, PeriodLength)
{
    const TSamplePeriodInfo january = January();
    Sample s(10, &january);
    // 744 = 31 days × 24 hours, taken from the period's dates.
    EXPECT_DOUBLE_EQ(s.T(), 744);
    s.SetT(100);
    EXPECT_DOUBLE_EQ(s.T(), 100);
    EXPECT_DOUBLE_EQ(Sample().T(), 0); // the default period has no dates

    // A copy keeps the length as a stored one, whatever period it gets later.
    Sample copy;
    Sample fromPeriod(10, &january);
    copy.CopyFrom(fromPeriod);
    EXPECT_EQ(copy.SamplePeriodInfo()->Ident, 5);
    copy.SetSamplePeriodInfo(nullptr);
    // A null period falls back to the default period (ident 0), yet T stays 744.
    EXPECT_EQ(copy.SamplePeriodInfo()->Ident, 0);
    EXPECT_DOUBLE_EQ(copy.T(), 744);
}

TEST(EnergySample, SamenessCopyAndParameters)
{
    Sample a, b;
    for (Sample* s : {&a, &b}) {
        s->SetWa(120);
        s->SetWr(90);
        s->SetU(10);
        s->SetImax(100);
        s->SetT(8760);
    }
    EXPECT_TRUE(a.isEqual(b));
    // A change of 1e-13 is within the comparison tolerance, so the setter keeps 120.
    b.SetWa(120 + 1e-13); // within the tolerance: nothing changes
    EXPECT_DOUBLE_EQ(b.Wa(), 120);
    EXPECT_TRUE(a.isEqual(b));
    b.SetImax(101);
    EXPECT_FALSE(a.isEqual(b));
    a.Assign(b);
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_DOUBLE_EQ(a.Imax(), 101);

    BareSample bare;
    EXPECT_FALSE(a.isEqual(bare));
    // A BareSample belongs to another family, so comparing gives false and copying throws
    // std::bad_cast.
    EXPECT_THROW(a.CopyFrom(bare), std::bad_cast);

    struct Param {
        int index;
        double value;
    } params[] = {{TWInfoCommon::pWa, 50}, {TWInfoCommon::pWr, 40}, {TWInfoCommon::pT, 720},
                  {TWInfoCommon::pU, 6},   {TWInfoCommon::pImax, 30}};
    Sample p;
    for (const Param& param : params) {
        p.SetParam(param.index, param.value);
        EXPECT_DOUBLE_EQ(p.GetParam(param.index), param.value) << param.index;
    }
    // Index 7 names no parameter: setting it is ignored and reading it gives 0.
    p.SetParam(7, 1);
    EXPECT_DOUBLE_EQ(p.GetParam(7), 0);
    // Setting the fill factor by index drops the current, as SetKzap does.
    p.SetParam(TWInfoCommon::pKzap, 0.3);
    EXPECT_DOUBLE_EQ(p.GetParam(TWInfoCommon::pKzap), 0.3);
    EXPECT_TRUE(IsNotSet(p.GetParam(TWInfoCommon::pImax)));
}

TEST(EnergySample, PowerFactorHelpers)
{
    struct Case {
        double cosFi, sin, reactiveOf100;
    } cases[] = {
        {kNotSet, kNotSet, kNotSet}, {0, 0, 0}, {-0.5, 0, 0}, {1.2, 0, 0}, {1, 0, 0}, {0.6, 0.8, 133.33333333333334},
        {0.8, 0.6, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cosFi);
        if (IsNotSet(c.sin)) {
            EXPECT_TRUE(IsNotSet(SinFromCos(c.cosFi)));
            EXPECT_TRUE(IsNotSet(ReactiveFromCos(c.cosFi, 100)));
        } else {
            EXPECT_NEAR(SinFromCos(c.cosFi), c.sin, 1e-12);
            EXPECT_NEAR(ReactiveFromCos(c.cosFi, 100), c.reactiveOf100, 1e-9);
        }
    }
}

TEST(EnergySample, CurrentSampleAndFixedPeriods)
{
    // CurrentSample is a shared record dated today with the default period (ident 0);
    // EmptySamplePeriodInfo is a separate period with ident -1.
    EXPECT_EQ(CurrentSample().FSampleDate, QDate::currentDate());
    EXPECT_EQ(CurrentSample().SamplePeriodInfo().Ident, 0);
    EXPECT_EQ(EmptySamplePeriodInfo().Ident, -1);
    const TSamplePeriodInfo january = January();
    CurrentSample().FSamplePeriodInfo = &january;
    EXPECT_EQ(CurrentSample().SamplePeriodInfo().Ident, 5);
    // Reset before january is destroyed, so the shared record does not keep pointing at a dead
    // local in later tests.
    CurrentSample().FSamplePeriodInfo = nullptr;
}

} // namespace
