/*
 * Implements the energy sample of a feeder head, which keeps the quantities it knows and derives
 * the rest on request, together with the fixed period records, the shared current sample and the
 * power-factor helpers. Each setter returns early on an unchanged value and otherwise ends with
 * UpdateEmpty, which recomputes the Empty flag. TWInfoCommonCH adds voltage and maximum current,
 * whose product gives MaxPower, and CalcKzap uses that. TWInfoCHA supplies the sample period whose
 * dates give T when no length is stored. Any quantity that cannot be derived falls back to the
 * per-voltage default from InitMOX for Unom().
 */
#include "energy/EnergySamples.h"

#include "common/Value.h"
#include "database/InitMOX.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

bool IsSet(double value) { return !IsNotSet(value); }

// Below this a fill factor describes no real load curve.
constexpr double kMinKzap = 0.142857142857142857; // 1/7

} // namespace

const TSamplePeriodInfo& EmptySamplePeriodInfo()
{
    // A function-local static lives for the whole program, so a pointer to this record or to the
    // default one stays valid wherever it is kept.
    static const TSamplePeriodInfo empty{QString(), -1, 0, QDateTime(), QDateTime(), 0, nullptr};
    return empty;
}

const TSamplePeriodInfo& DefaultSamplePeriodInfo()
{
    static const TSamplePeriodInfo defaults{};
    return defaults;
}

TCurrentSample::TCurrentSample() : FSampleDate(QDate::currentDate()) {}

const TSamplePeriodInfo& TCurrentSample::SamplePeriodInfo() const
{
    return FSamplePeriodInfo ? *FSamplePeriodInfo : DefaultSamplePeriodInfo();
}

TCurrentSample& CurrentSample()
{
    // One instance, built on first use and shared by every caller.
    static TCurrentSample current;
    return current;
}

double SinFromCos(double x)
{
    if (IsNotSet(x))
        return kNotSet;
    // At x = 1 the result is sqrt(0) = 0; for x = 0.8 it is 0.6.
    if (x <= 0 || x > 1)
        return 0;
    return std::sqrt(1 - x * x);
}

double ReactiveFromCos(double cosFi, double W)
{
    if (IsNotSet(cosFi))
        return kNotSet;
    // Example: cosFi 0.8 and W 100 give 0.6 * (100 / 0.8) = 75.
    if (cosFi <= 0 || cosFi >= 1)
        return 0;
    return SinFromCos(cosFi) * (W / cosFi);
}

// ---------------------------------------------------------------------------------------------------
// TWInfoCommon

TWInfoCommon::TWInfoCommon() : FWa(kNotSet), FWr(kNotSet), FT(kNotSet), FKzap(kNotSet), FsqrKfg(kNotSet) {}

void TWInfoCommon::Clear()
{
    FWa = kNotSet;
    FWr = kNotSet;
    FT = kNotSet;
    FKzap = kNotSet;
    FsqrKfg = kNotSet;
    FEmpty = true;
}

double TWInfoCommon::T() const
{
    if (IsSet(FT))
        return FT;
    // Without dates the length is 0; a 30-day period gives 2 592 000 000 ms / 3 600 000 = 720
    // hours.
    const PSamplePeriodInfo period = SamplePeriodInfo();
    if (!period || !period->SampleDate1.isValid() || !period->SampleDate2.isValid())
        return 0;
    return double(period->SampleDate1.msecsTo(period->SampleDate2)) / 3600000.0;
}

double TWInfoCommon::CosFi() const
{
    // A Wa of -1 is not used here. Example: Wa 80 and Wr 60 give hypot 100, so the result is 0.8;
    // the 1e-12 test avoids dividing by zero.
    if (ValueDiffers(FWa, -1) && IsSet(FWa) && IsSet(FWr)) {
        const double s = std::hypot(FWr, FWa);
        if (s > 1e-12)
            return FWa / s;
    }
    // Without Wa, a value of Wr within 0..1 is a power factor kept there (SetCosFi).
    if (IsSet(FWr) && FWr >= 0 && FWr <= 1)
        return FWr;
    return InitMOX().GetCosFi(Unom());
}

double TWInfoCommon::CalcKzap() const
{
    if (IsSet(FsqrKfg))
        return kNotSet; // the curve is described by the form factor instead
    if (IsSet(FKzap))
        return FKzap;
    double result = InitMOX().GetKzap(Unom());
    const double power = MaxPower();
    const double hours = T();
    // Example: Wa 720 with Wr not set and CosFi 0.8 gives an apparent energy of 900; with a power
    // of 2000 kVA and 720 hours this is 900 / 2000 / 720 * 1000 = 0.625. The factor 1000 turns
    // thousands of kVAh into kVAh.
    if (IsSet(power) && power > 0 && IsSet(hours) && hours > 0 && IsSet(FWa)) {
        const double apparent = IsNotSet(FWr) ? FWa / CosFi() : std::hypot(FWr, FWa);
        result = apparent / power / hours * 1000;
    }
    return result;
}

double TWInfoCommon::Kzap() const
{
    const double kzap = CalcKzap();
    if (IsNotSet(kzap))
        return kNotSet;
    // The range check applies only here; CalcKzap returns the value unchecked.
    if (kzap < kMinKzap || kzap > 1)
        return InitMOX().GetKzap(Unom());
    return kzap;
}

double TWInfoCommon::SqrKfgFor(double kzap) const
{
    if (IsSet(FsqrKfg))
        return FsqrKfg;
    if (IsNotSet(kzap) || kzap < 1e-12)
        return InitMOX().GetSqrKfg(Unom());
    // Example: kzap 0.5 gives (2 * 0.5 + 1) / (3 * 0.5) = 1.333.
    return (2 * kzap + 1) / (3 * kzap);
}

double TWInfoCommon::sqrKfg() const { return std::clamp(SqrKfgFor(Kzap()), 1.0, 3.0); }

double TWInfoCommon::CalcSqrKfg() const { return SqrKfgFor(CalcKzap()); }

// Any stored shape factor, or a known maximum power, makes the sample non-empty.
void TWInfoCommon::UpdateEmpty() { FEmpty = IsNotSet(MaxPower()) && IsNotSet(FKzap) && IsNotSet(FsqrKfg); }

bool TWInfoCommon::isEqual(const TWInfoCommon& source) const
{
    // T() is compared rather than FT, so a stored length equal to the period's length counts as
    // equal.
    return SameValue(FWa, source.FWa) && SameValue(FWr, source.FWr) && SameValue(T(), source.T()) &&
           SameValue(FKzap, source.FKzap) && SameValue(FsqrKfg, source.FsqrKfg);
}

void TWInfoCommon::CopyFrom(const TWInfoCommon& source)
{
    SetSamplePeriodInfo(source.SamplePeriodInfo());
    FWa = source.FWa;
    FWr = source.FWr;
    FT = source.T(); // a period length taken from the period becomes a stored one
    FKzap = source.FKzap;
    FsqrKfg = source.FsqrKfg;
    FEmpty = source.FEmpty;
    // The copied flag is recomputed from the copied values, because MaxPower uses this object's
    // own current and voltage.
    UpdateEmpty();
}

void TWInfoCommon::Assign(const TWInfoCommon& source)
{
    // When the sample is already equal nothing is copied, so a length derived from the period
    // stays derived instead of becoming stored.
    if (!isEqual(source))
        CopyFrom(source);
}

double TWInfoCommon::GetParam(int idx) const
{
    switch (idx) {
    case pWa: return Wa();
    case pWr: return Wr();
    case pT: return T();
    case pKzap: return Kzap();
    case pSqrKfg: return sqrKfg();
    default: return 0;
    }
}

void TWInfoCommon::SetParam(int idx, double Value)
{
    switch (idx) {
    case pWa: SetWa(Value); break;
    case pWr: SetWr(Value); break;
    case pT: SetT(Value); break;
    case pKzap: SetKzap(Value); break;
    case pSqrKfg: SetsqrKfg(Value); break;
    default: break;
    }
}

void TWInfoCommon::SetWa(double value)
{
    if (SameValue(value, FWa))
        return;
    FWa = value;
    UpdateEmpty();
}

void TWInfoCommon::SetWr(double value)
{
    if (SameValue(value, FWr))
        return;
    FWr = value;
    UpdateEmpty();
}

void TWInfoCommon::SetT(double value)
{
    if (SameValue(value, FT))
        return;
    FT = value;
    UpdateEmpty();
}

void TWInfoCommon::SetKzap(double value)
{
    if (SameValue(value, FKzap))
        return;
    FKzap = value;
    // The two shape factors exclude each other. Clearing the current also stops SetU and SetImax
    // from resetting the factor just set.
    FsqrKfg = kNotSet;
    ClearImax();
    UpdateEmpty();
}

void TWInfoCommon::SetsqrKfg(double value)
{
    if (SameValue(value, FsqrKfg))
        return;
    FsqrKfg = value;
    FKzap = kNotSet;
    ClearImax();
    UpdateEmpty();
}

void TWInfoCommon::SetCosFi(double value)
{
    // A cleared power factor clears Wr without recomputing the Empty flag.
    if (IsNotSet(value)) {
        FWr = kNotSet;
        return;
    }
    if (value < 0 || value > 1)
        return;
    // Example: Wa 100 and a power factor of 0.8 store Wr = 75. With Wa unknown or negative, Wr is
    // set to 0.8 itself, which CosFi later reads back.
    if (IsSet(FWa) && FWa > -1e-12)
        SetWr(ReactiveFromCos(value, FWa));
    else
        SetWr(value);
}

// ---------------------------------------------------------------------------------------------------
// TWInfoCommonCH

TWInfoCommonCH::TWInfoCommonCH() : FImax(kNotSet) {}

double TWInfoCommonCH::MaxPower() const
{
    const double u = U();
    if (IsNotSet(FImax) || IsNotSet(u))
        return kNotSet;
    // Example: 10 kV and 100 A give 1.732 * 10 * 100 = 1732 kVA.
    return std::sqrt(3.0) * u * FImax;
}

void TWInfoCommonCH::ClearImax() { FImax = kNotSet; }

void TWInfoCommonCH::Clear()
{
    TWInfoCommon::Clear();
    ClearImax();
}

void TWInfoCommonCH::CopyFrom(const TWInfoCommon& source)
{
    const auto& other = dynamic_cast<const TWInfoCommonCH&>(source); // std::bad_cast for another class
    FU = other.U();
    FSampleType = other.FSampleType;
    FImax = other.FImax;
    // The base copy runs last, so its UpdateEmpty sees the voltage and current already copied.
    TWInfoCommon::CopyFrom(source);
}

bool TWInfoCommonCH::isEqual(const TWInfoCommon& source) const
{
    const auto* other = dynamic_cast<const TWInfoCommonCH*>(&source);
    // A source of another class is never equal, so Assign then calls CopyFrom, which throws.
    return other && SameValue(U(), other->U()) && SameValue(FImax, other->FImax) && TWInfoCommon::isEqual(source);
}

double TWInfoCommonCH::GetParam(int idx) const
{
    switch (idx) {
    case pU: return U();
    case pImax: return FImax;
    default: return TWInfoCommon::GetParam(idx);
    }
}

void TWInfoCommonCH::SetParam(int idx, double Value)
{
    switch (idx) {
    case pU: SetU(Value); break;
    case pImax: SetImax(Value); break;
    default: TWInfoCommon::SetParam(idx, Value); break;
    }
}

void TWInfoCommonCH::SetU(double value)
{
    if (SameValue(value, FU))
        return;
    FU = value;
    // Voltage and current together describe the maximum: the shape factors are derived again.
    if (IsSet(value) && IsSet(FImax)) {
        FKzap = kNotSet;
        FsqrKfg = kNotSet;
    }
    UpdateEmpty();
}

void TWInfoCommonCH::SetImax(double value)
{
    // A current that is zero or negative is dropped, while "not set" is accepted and clears the
    // current.
    if (IsSet(value) && !(value > 0))
        return;
    if (SameValue(value, FImax))
        return;
    FImax = value;
    if (IsSet(value) && IsSet(U())) {
        FKzap = kNotSet;
        FsqrKfg = kNotSet;
    }
    UpdateEmpty();
}

// ---------------------------------------------------------------------------------------------------
// TWInfoCHA

TWInfoCHA::TWInfoCHA(PSamplePeriodInfo info) : FSamplePeriodInfo(info ? info : &DefaultSamplePeriodInfo()) {}

void TWInfoCHA::SetSamplePeriodInfo(PSamplePeriodInfo info)
{
    if (!info)
        info = &DefaultSamplePeriodInfo();
    // Only the identifier is compared, so another record with the same Ident keeps the old
    // pointer.
    if (info->Ident == FSamplePeriodInfo->Ident)
        return;
    FSamplePeriodInfo = info;
    UpdateEmpty();
}
