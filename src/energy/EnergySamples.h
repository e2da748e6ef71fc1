#pragma once
// Energy samples of a feeder head: the load over one measurement period described by active and
// reactive energy (Wa, thousands of kWh; Wr, thousands of kvarh), the period length T (hours), the
// voltage U (kV), the maximum current Imax (A) and two shape factors of the load curve, the fill factor
// Kzap and the squared form factor sqrKfg. Any quantity may be unknown (the not-set real, common/Value.h);
// the objects keep what is known and derive the rest, falling back to the per-voltage defaults of the
// stored settings.
//
// Also here: the description of a sample period, the current sample, and the power-factor helpers.

#include <QDateTime>
#include <QString>

// The weather of a measurement period.
struct TWeatherConditions {
    qint32 Ident = 0;
    QString WeatherCondition;
};

struct TSamplePeriodInfo {
    QString FName;
    qint32 Ident = 0;
    qint16 Period = 0;
    QDateTime SampleDate1; // period start
    QDateTime SampleDate2; // period end
    double Temperature = 0;
    const TWeatherConditions* WeatherConditions = nullptr;
};
using PSamplePeriodInfo = const TSamplePeriodInfo*;

// "Empty" (Ident -1) and "Default" (Ident 0, no dates): the two fixed period records.
const TSamplePeriodInfo& EmptySamplePeriodInfo();
const TSamplePeriodInfo& DefaultSamplePeriodInfo();

// The sample the program works on: a date (today when created) and its period.
class TCurrentSample {
public:
    TCurrentSample();
    QDate FSampleDate;
    PSamplePeriodInfo FSamplePeriodInfo = nullptr;
    // The period, or the "Default" record while none is set.
    const TSamplePeriodInfo& SamplePeriodInfo() const;
};

TCurrentSample& CurrentSample();

// √(1 - x²) for a power factor x in (0, 1]; 0 outside; not set stays not set.
double SinFromCos(double x);
// The reactive energy that goes with active energy W at power factor cosFi (0 for cosFi ≤ 0 or ≥ 1).
double ReactiveFromCos(double cosFi, double W);

// The energy sample of one period: energies, period length and shape factors.
class TWInfoCommon {
public:
    // Indices of GetParam/SetParam.
    enum ParamIndex { pWa = 0, pWr = 1, pT = 2, pU = 3, pImax = 4, pKzap = 5, pSqrKfg = 6 };

    TWInfoCommon();
    virtual ~TWInfoCommon() = default;

    // Apparent power at the maximum current (kVA), not set when unknown.
    virtual double MaxPower() const = 0;
    virtual void ClearImax() = 0;
    virtual void CopyFrom(const TWInfoCommon& source);
    virtual double Unom() const = 0;
    virtual PSamplePeriodInfo SamplePeriodInfo() const = 0;
    virtual void SetSamplePeriodInfo(PSamplePeriodInfo info) = 0;
    // The stored period length, else the length of the sample period.
    virtual double T() const;
    // The fill factor as computed, before its range test.
    virtual double CalcKzap() const;
    // The squared form factor, kept within 1..3.
    virtual double sqrKfg() const;
    virtual double CalcSqrKfg() const;
    virtual void UpdateEmpty();
    virtual bool isEqual(const TWInfoCommon& source) const;
    // Everything unknown; the voltage and the sample kind stay.
    virtual void Clear();
    // The quantities by index; an unknown index reads 0 and is ignored when written.
    virtual double GetParam(int idx) const;
    virtual void SetParam(int idx, double Value);

    // Copies the source unless both are the same already.
    void Assign(const TWInfoCommon& source);

    double Wa() const { return FWa; }
    double Wr() const { return FWr; }
    bool Empty() const { return FEmpty; }
    double CosFi() const;
    // The fill factor; a value outside 1/7..1 gives the voltage's default.
    double Kzap() const;

    void SetWa(double value);
    void SetWr(double value);
    void SetT(double value);
    void SetKzap(double value);
    void SetsqrKfg(double value);
    // While Wa is known the power factor becomes Wr; without Wa, Wr holds the power factor itself.
    void SetCosFi(double value);

protected:
    double SqrKfgFor(double kzap) const;

    double FWa;
    double FWr;
    bool FEmpty = true;
    double FT;
    double FKzap;
    double FsqrKfg;
};

// An energy sample at the feeder head: with voltage, maximum current and the kind of sample.
class TWInfoCommonCH : public TWInfoCommon {
public:
    TWInfoCommonCH();

    double MaxPower() const override;
    void ClearImax() override;
    void CopyFrom(const TWInfoCommon& source) override; // std::bad_cast for another kind of source
    bool isEqual(const TWInfoCommon& source) const override;
    void Clear() override;
    double GetParam(int idx) const override;
    void SetParam(int idx, double Value) override;

    virtual double U() const { return FU; }
    double Imax() const { return FImax; }
    void SetU(double value);
    void SetImax(double value); // a value that is set but not above 0 is ignored

    qint16 FSampleType = 0;

protected:
    double FU = 0;
    double FImax;
};

// An energy sample of a given sample period.
class TWInfoCHA : public TWInfoCommonCH {
public:
    explicit TWInfoCHA(PSamplePeriodInfo info = nullptr);

    PSamplePeriodInfo SamplePeriodInfo() const override { return FSamplePeriodInfo; }
    // A period with another identifier replaces the current one.
    void SetSamplePeriodInfo(PSamplePeriodInfo info) override;

protected:
    PSamplePeriodInfo FSamplePeriodInfo;
};
