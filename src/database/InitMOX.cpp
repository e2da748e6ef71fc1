/*
 * Holds the process-wide calculation settings as lazily filled caches: per-voltage vectors indexed
 * by a voltage's position in the voltage list, an array of the numbered parameters 100 to 116, a
 * 27-slot colour array and the load ranges. Each getter maps its key to a cache slot and calls the
 * read callback only while that slot is unread. It then puts defaults in place of missing or
 * out-of-range values and caches the result. Setters compare with the cache and call a write
 * callback only on a change. TMOXColors reaches the callbacks and the voltage list through its
 * TInitMOX, and TInitMOX::Reset clears both caches.
 */
#include "database/InitMOX.h"

#include "common/Value.h"
#include "database/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace {

// kParamDefaults and FParams are indexed by index - kFirstParam, giving 17 slots for 100 to 116.
constexpr int kFirstParam = 100;
constexpr int kLastParam = 116;

// Defaults of the numbered parameters 100 to 116 while a value is unset.
constexpr double kParamDefaults[kLastParam - kFirstParam + 1] = {
    0, 1, 1.05, 0, 20, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 2,
};

// An unset value (NaN) is never in range, so every caller falls back to its default for it.
bool InRange(double value, double low, double high) { return !std::isnan(value) && value >= low && value <= high; }

// Whether a numbered parameter admits the value (an unknown value is admitted by none).
bool InParamRange(int index, double value)
{
    // Example: smKdp stored as 7 is refused here, so GetByIndex(102) returns kParamDefaults[2],
    // which is 1.05.
    switch (index) {
    case smKdp: return InRange(value, 1, 6);
    case smTemperature: return InRange(value, -70, 70);
    case smSaveDetailed:
    case smSaveDetailedHH: return InRange(value, 0, 2);
    // Every other parameter admits any number; only NaN fails.
    default: return !std::isnan(value);
    }
}

// Default colours of the indices 0 to 16.
constexpr unsigned kDefaultColors[17] = {
    0xFF00000F, 0xFFFF, 0, 0xFF000011, 0xFF, kColorNotSet, 0xFF00, 0xFF000011, 0xDF,
    0xFF0000,   0,      0xF200F2, 0xDF, kColorNotSet, kColorNotSet, 0x80FF, 0xFF0000,
};

// Line colours of voltages without a stored one.
int DefaultLineColor(double Unom)
{
    // Voltages below 1 and the voltages 6, 10 and 35 have their own colours; any other voltage
    // gets 0.
    if (Unom < 1)
        return 0xFF00;
    if (SameValue(Unom, 6))
        return 0x8000;
    if (SameValue(Unom, 10))
        return 0xFF0030;
    if (SameValue(Unom, 35))
        return 0xFF0080;
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TMOXColors

TMOXColors::TMOXColors(TInitMOX& init) : FInit(init) { Reset(); }

// An empty FLineColors and the two cleared flags make the next LineColor, Ranges or GetByIndex
// call read again.
void TMOXColors::Reset()
{
    FLineColors.clear();
    FKzagrRanges.clear();
    rangesRead_ = false;
    FColorValues.fill(kColorNotSet);
    colorValuesRead_ = false;
}

int TMOXColors::Position(int index)
{
    if (index >= 0 && index <= 17)
        return index;
    if (index >= 100 && index <= 108)
        return index - 82;
    throw SettingsError(QStringLiteral("GetColor некоррекное значение Index"));
}

void TMOXColors::EnsureColorValues()
{
    if (colorValuesRead_)
        return;
    // The flag is set before reading, so a read that finds nothing is not repeated until Reset.
    colorValuesRead_ = true;
    TInitParamsRead read;
    // Prefilled so that positions without a stored row stay kColorNotSet.
    read.Colors.fill(kColorNotSet);
    FInit.Read(smColorValues, read);
    FColorValues = read.Colors;
}

int TMOXColors::GetByIndex(int index)
{
    const int position = Position(index);
    EnsureColorValues();
    const int value = FColorValues[size_t(position)];
    // Only indices 0..16 have defaults, and for them index equals position. An unset 17 or
    // 100..108 comes back as kColorNotSet.
    if (value == kColorNotSet && index <= 16)
        return int(kDefaultColors[index]);
    return value;
}

void TMOXColors::SetByIndex(int index, int colour)
{
    const int position = Position(index);
    EnsureColorValues();
    // An unchanged colour is not written.
    if (FColorValues[size_t(position)] == colour)
        return;
    FColorValues[size_t(position)] = colour;
    // Written as colour / 1000 with the index as Param, so 255 goes out as 0.255.
    if (FInit.FOnWriteParams)
        FInit.FOnWriteParams(smColorValues, colour / 1000.0, index);
}

int TMOXColors::LineColor(double Unom)
{
    // UnomIndex runs first, so an unknown voltage throws before any read.
    const int index = FInit.UnomIndex(Unom);
    // Empty means unread. EnsurePerVoltage yields one entry per listed voltage, NaN where no row
    // exists, and those entries stay kColorNotSet.
    if (FLineColors.empty()) {
        std::vector<double> stored;
        FInit.EnsurePerVoltage(smLineColor, stored);
        FLineColors.resize(stored.size(), kColorNotSet);
        for (size_t i = 0; i < stored.size(); ++i)
            if (!std::isnan(stored[i]))
                FLineColors[i] = RoundHalfEven(stored[i]);
    }
    const int colour = FLineColors[size_t(index)];
    // The fallback uses the list's standard voltage at that position, not the argument.
    return colour == kColorNotSet ? DefaultLineColor(FInit.UnomList()[size_t(index)]) : colour;
}

int TMOXColors::clLineDisabledColor(int BackupColor, double Unom)
{
    // Index 14 defaults to kColorNotSet, so the blend below is used unless colour 14 is stored.
    const int disabled = GetByIndex(14);
    if (disabled != kColorNotSet)
        return disabled;
    const int line = LineColor(Unom);
    int result = 0;
    // Each of the three low bytes is blended on its own: l - (l - b) * 3 / 5 with truncating
    // division. For example, l = 200 and b = 100 give 200 - 60 = 140. The top byte of the result
    // stays 0.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int l = (line >> shift) & 0xFF;
        const int b = (BackupColor >> shift) & 0xFF;
        result |= ((l - (l - b) * 3 / 5) & 0xFF) << shift;
    }
    return result;
}

bool TMOXColors::GetisDotDisableLine() { return FInit.GetByIndexBool(smDotDisableLine); }

void TMOXColors::SetisDotDisableLine(bool value) { FInit.SetByIndexBool(smDotDisableLine, value); }

const std::vector<TKzagrRange>& TMOXColors::Ranges()
{
    // Read once; an empty result is kept until Reset or SetRanges.
    if (!rangesRead_) {
        rangesRead_ = true;
        TInitParamsRead read;
        FInit.Read(smKzagrRanges, read);
        FKzagrRanges = std::move(read.Ranges);
    }
    return FKzagrRanges;
}

void TMOXColors::SetRanges(const std::vector<TKzagrRange>& ranges)
{
    // The cache is replaced before the write callback runs, because that callback reads the ranges
    // back through Ranges().
    FKzagrRanges = ranges;
    rangesRead_ = true;
    if (FInit.FOnInitMOXWriteRanges)
        FInit.FOnInitMOXWriteRanges();
}

// ---------------------------------------------------------------------------------------------------
// TInitMOX

TInitMOX::TInitMOX() : FColors(std::make_unique<TMOXColors>(*this)) { Reset(); }

TInitMOX::~TInitMOX() = default;

// Empty vectors and NaN-filled FParams are the unread state that the getters test.
void TInitMOX::Reset()
{
    FAOEnergoName.clear();
    nameRead_ = false;
    FUnom.clear();
    for (std::vector<double>* values : {&FCosFi, &FUcp, &FKzap, &FUdop, &FTau})
        values->clear();
    FParams.fill(kNotSet);
    FColors->Reset();
}

// With no callback, destination keeps what the caller prefilled, and the defaults take over from
// there.
void TInitMOX::Read(int key, TInitParamsRead& destination)
{
    if (FOnReadParams)
        FOnReadParams(key, destination);
}

const std::vector<double>& TInitMOX::UnomList()
{
    // Read once, then shared by UnomIndex and every per-voltage getter.
    if (FUnom.empty()) {
        TInitParamsRead read;
        Read(smUnomList, read);
        FUnom = std::move(read.Unom);
        // Without a database (or with an empty voltage table) the standard voltages stand in, so that
        // the per-voltage defaults still serve.
        if (FUnom.empty())
            FUnom = NominalVoltageClasses();
    }
    return FUnom;
}

int TInitMOX::UnomIndex(double Unom)
{
    const std::vector<double>& list = UnomList();
    // Matching uses the standard class value and SameValue, not exact equality with the argument.
    const double standard = NominalVoltageClass(Unom);
    for (size_t i = 0; i < list.size(); ++i)
        if (SameValue(list[i], standard))
            return int(i);
    throw SettingsError(QStringLiteral("Некоррекное значение Unom"));
}

void TInitMOX::EnsurePerVoltage(int key, std::vector<double>& values)
{
    // Non-empty means already read. A read with no rows still leaves NaN entries, so it is not
    // repeated.
    if (!values.empty())
        return;
    TInitParamsRead read;
    // The reader needs the ordered voltage list to place each row at its voltage's position.
    read.Unom = UnomList();
    read.Values.assign(read.Unom.size(), kNotSet);
    Read(key, read);
    // Resized again so that values always has one entry per voltage, which the getters' indexing
    // relies on.
    read.Values.resize(read.Unom.size(), kNotSet);
    values = std::move(read.Values);
}

double TInitMOX::GetCosFi(double Unom)
{
    const size_t i = size_t(UnomIndex(Unom));
    EnsurePerVoltage(smCosFi, FCosFi);
    // NaN or out-of-range values are replaced in the cache only: 0.85 from 1 upward, 0.95 below 1.
    // Nothing is written back.
    if (!InRange(FCosFi[i], 0, 1))
        FCosFi[i] = Unom >= 1 ? 0.85 : 0.95;
    return FCosFi[i];
}

double TInitMOX::GetKzap(double Unom)
{
    const size_t i = size_t(UnomIndex(Unom));
    EnsurePerVoltage(smKzap, FKzap);
    // Admits 1/7 to 1 and defaults to 0.5, so GetSqrKfg never divides by zero.
    if (!InRange(FKzap[i], 1.0 / 7, 1))
        FKzap[i] = 0.5;
    return FKzap[i];
}

double TInitMOX::GetSqrKfg(double Unom)
{
    const double kzap = GetKzap(Unom);
    // Example: kzap 0.5 gives (1 + 1) / 1.5 ≈ 1.333.
    return (2 * kzap + 1) / (3 * kzap);
}

double TInitMOX::GetUcp(double Unom)
{
    const size_t i = size_t(UnomIndex(Unom));
    EnsurePerVoltage(smUcp, FUcp);
    // The bounds follow the argument, not the list entry: Unom 10 admits 8..12 and defaults to
    // 10.5.
    if (!InRange(FUcp[i], 0.8 * Unom, 1.2 * Unom))
        FUcp[i] = 1.05 * Unom;
    return FUcp[i];
}

double TInitMOX::GetUdop(double Unom)
{
    const size_t i = size_t(UnomIndex(Unom));
    EnsurePerVoltage(smUdop, FUdop);
    // No range and no default: NaN comes back when nothing is stored.
    return FUdop[i];
}

double TInitMOX::GetTau(double Unom)
{
    const size_t i = size_t(UnomIndex(Unom));
    EnsurePerVoltage(smTau, FTau);
    return FTau[i];
}

double& TInitMOX::ParamSlot(int index)
{
    if (index < kFirstParam || index > kLastParam)
        throw SettingsError(QStringLiteral("Некоррекное значение Index: %1").arg(index));
    return FParams[size_t(index - kFirstParam)];
}

double TInitMOX::GetByIndex(int index)
{
    double& cached = ParamSlot(index);
    double value = cached;
    // Only a NaN slot triggers a read; a cached value, even a default, is returned without one.
    if (std::isnan(value) && FOnReadParams) {
        TInitParamsRead read;
        read.Value = kNotSet;
        Read(index, read);
        value = read.Value;
    }
    // The temperature counts only while its use is switched on.
    if (!InParamRange(index, value) || (index == smTemperature && GetByIndex(smUseTemperature) == 0))
        value = kParamDefaults[index - kFirstParam];
    // Defaults are cached too, so an invalid stored value is not read again.
    cached = value;
    return value;
}

int TInitMOX::GetByIndexInt(int index) { return RoundHalfEven(GetByIndex(index)); }

void TInitMOX::SetByIndex(int index, double value)
{
    double& cached = ParamSlot(index);
    if (!InParamRange(index, value)) {
        // The load factor, the temperature and the detail and unit settings take their defaults; any
        // other parameter takes 0.
        const bool ranged = index == smKdp || index == smTemperature || index == smKuntp ||
                            index == smSaveDetailed || index == smSaveDetailedHH;
        // Example: SetByIndex(smKdp, 9) stores 1.05, and a NaN for parameter 108 stores 0.
        value = ranged ? kParamDefaults[index - kFirstParam] : 0;
    }
    // Compared after correction, so an invalid value whose default is already cached writes
    // nothing.
    if (SameValue(cached, value))
        return;
    cached = value;
    // The cached name belongs to the old company, so it is dropped and read again on demand.
    if (index == smAOEnergoGUID) {
        WriteRegInteger(QStringLiteral("AOEnergo"), RoundHalfEven(value));
        FAOEnergoName.clear();
        nameRead_ = false;
    }
    // Param 0 is the row of a numbered parameter.
    if (FOnWriteParams)
        FOnWriteParams(index, value, 0);
}

QString TInitMOX::GetAOEnergoName()
{
    const int company = GetByIndexInt(smAOEnergoGUID);
    // 0 means all companies, so no read is made.
    if (company == 0)
        return {};
    if (!nameRead_) {
        nameRead_ = true;
        TInitParamsRead read;
        read.Company = company;
        Read(smAOEnergoName, read);
        FAOEnergoName = read.Name;
    }
    return FAOEnergoName;
}

TInitMOX& InitMOX()
{
    // Constructed once, on first call, and shared by every caller.
    static TInitMOX instance;
    return instance;
}
