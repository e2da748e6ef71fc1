#pragma once
// The nineteen equipment books: their entries and collections. What every book does is RefBook's; a
// book's description is in its .cpp (conductors, transformers, other equipment) and the few rules that
// belong to one book alone are there too.

#include "references/RefBook.h"

namespace RefClasses {

// ---------------------------------------------------------------------------------------------------
// Conductors and cables

class TProvod : public TBaseElement {
public:
    qint16 ProvodType = 0;      // conductor type row ("ProvodTypes")
    double F = 0;               // cross-section
    QString AddStr;             // additional parameter
    double R0 = 0;
    double X0 = 0;
    double B0 = 0;
    qint16 Idop = 0;            // permissible current
    double GO = 0;
    double tgDelta = 0;
    qint16 CableFlag = 0;       // flags of the type; the bit of value 2 marks a cable with neutral data
    double CabF = 0;            // neutral conductor: cross-section
    double CabR0 = 0;
    double CabX0 = 0;
    double CabB0 = 0;
    qint16 CabIdop = 0;
    qint16 CabNumberPhases = 3; // phase conductors of the cable
    QString strName = QStringLiteral("Новый тип"); // name of the conductor type

    // Stores the entry into the database of `connection`; an error adds the entry's line to `errList`.
    void SaveBD(DbConnection& connection, QStringList& errList);
    // Copies identifier, voltage, mark and the data fields (not the type name) into `target`.
    void Copy(TProvod* target) const;
    // True when the neutral conductor's data repeat the phase data.
    bool PhaseNullSameAsPhase() const;
    // Finds or creates the target database's type row for this conductor (sets ProvodType).
    void ResolveProvodType(DbConnection& connection);
    // The cable flags the type row must have: "Кабель"/"кабель" types are cables by name.
    qint16 TypeFlags() const;
};

template <>
const RefBookLayout<TProvod>& LayoutOf<TProvod>();

class TProvods : public RefBookWithComment<TProvod> {
public:
    TProvods() : RefBookWithComment(LayoutOf<TProvod>()) {}

protected:
    void StoreEntry(DbConnection& connection, TProvod& entry, QStringList& errList) override
    {
        entry.SaveBD(connection, errList);
    }
    void AfterRead(DbConnection& connection, TProvod& entry) override; // neutral data of low-voltage cables
};

// ---------------------------------------------------------------------------------------------------
// Transformers

class TTransform : public TBaseElement {
public:
    QString AddStr;
    double DeltaOtv = 0; // voltage step of one tap
    double Ixx = 0;
    qint32 Notv = 0;     // number of taps
    double Pkz = 0;
    double Pxx = 0;
    double Snom = 0;
    double Uhv = 0;      // high-voltage winding
    double Ukz = 0;
    double Ulv = 0;      // low-voltage winding

    void SaveBD(DbConnection& connection, QStringList& errList);
    void Copy(TTransform* target) const;
};

// Fields of three-winding transformers and autotransformers.
class TThreeWindingFields : public TBaseElement {
public:
    double Snom = 0;
    QString AddStr;
    double UnomB = 0;
    double UnomC = 0;
    double UnomH = 0;
    double Pxx = 0;
    double Ixx = 0;
    double PkzBC = 0;
    double PkzBH = 0;
    double PkzCH = 0;
    double UkBC = 0;
    double UkBH = 0;
    double UkCH = 0;
    double SobmB = 0;
    double SobmC = 0;
    double SobmH = 0;
    qint16 NumberOtpB = 0;
    double DeltaUotpB = 0;
    qint16 NumberOtpC = 0;
    double DeltaUotpC = 0;
};

class TTransform3 : public TThreeWindingFields {
public:
    void SaveBD(DbConnection& connection, QStringList& errList);
    void Copy(TTransform3* target) const;
};

class TTransformA : public TThreeWindingFields {
public:
    void SaveBD(DbConnection& connection, QStringList& errList);
    void Copy(TTransformA* target) const;
};

class TTransformSS : public TBaseElement {
public:
    double Snom = 0;
    QString AddStr;
    double UkBH = 0;
    double UkHH = 0; // between the two low-voltage halves
    double Pxx = 0;
    double Pkz = 0;
    double Ixx = 0;
    double UnomB = 0;
    double UnomH1 = 0;
    double UnomH2 = 0;
    qint16 NumberOtp = 0;
    double DeltaUotp = 0;

    void SaveBD(DbConnection& connection, QStringList& errList);
    void Copy(TTransformSS* target) const;
};

template <>
const RefBookLayout<TTransform>& LayoutOf<TTransform>();
template <>
const RefBookLayout<TTransform3>& LayoutOf<TTransform3>();
template <>
const RefBookLayout<TTransformA>& LayoutOf<TTransformA>();
template <>
const RefBookLayout<TTransformSS>& LayoutOf<TTransformSS>();

// A book whose entries store themselves (SaveBD).
template <class E>
class SelfStoringBook : public RefBookWithComment<E> {
public:
    using RefBookWithComment<E>::RefBookWithComment;

protected:
    void StoreEntry(DbConnection& connection, E& entry, QStringList& errList) override
    {
        entry.SaveBD(connection, errList);
    }
};

class TTransforms : public SelfStoringBook<TTransform> {
public:
    TTransforms() : SelfStoringBook(LayoutOf<TTransform>()) {}
    // The first entry whose GUID (not OldGUID) is the given one.
    TTransform* GetbyID(qint32 id) const;
};

class TTransforms3 : public SelfStoringBook<TTransform3> {
public:
    TTransforms3() : SelfStoringBook(LayoutOf<TTransform3>()) {}
};

class TTransformsA : public SelfStoringBook<TTransformA> {
public:
    TTransformsA() : SelfStoringBook(LayoutOf<TTransformA>()) {}
};

class TTransformsSS : public SelfStoringBook<TTransformSS> {
public:
    TTransformsSS() : SelfStoringBook(LayoutOf<TTransformSS>()) {}
};

// ---------------------------------------------------------------------------------------------------
// Switching devices and current-limiting reactors (named by lines and nodes, stored entry by entry)

class TSwitchGR : public TBaseElement {
public:
    qint16 SwitchGType = 0; // device type row ("SwitchGN")
    QString AddStr;
    double Inom = 0;
    double Ioff = 0;        // breaking current
    double Id = 0;
    double It = 0;
    double Toff = 0;
    double Ton = 0;
    QString sName;          // device type name

    void SaveBD(DbConnection& connection, QStringList& errList);
    void Copy(TSwitchGR* target) const;
    // Finds the target database's type row by name or creates it (sets SwitchGType).
    void ResolveSwitchType(DbConnection& connection);
};

class TCurrentLimitReactorsRef : public TBaseElement {
public:
    QString Snom; // rated power, held as text
    double Inom = 0;
    double Dp = 0;
    qint16 IsDouble = 0;
    double X = 0;
    double Ksv = 0;

    void SaveBD(DbConnection& connection, QStringList& errList);
    void Copy(TCurrentLimitReactorsRef* target) const;
};

template <>
const RefBookLayout<TSwitchGR>& LayoutOf<TSwitchGR>();
template <>
const RefBookLayout<TCurrentLimitReactorsRef>& LayoutOf<TCurrentLimitReactorsRef>();

class TSwitchGRs : public SelfStoringBook<TSwitchGR> {
public:
    TSwitchGRs() : SelfStoringBook(LayoutOf<TSwitchGR>()) {}
};

// Its entries have no comment field: FindWithComment answers false.
class TCurrentLimitReactorsRefs : public SelfStoringBook<TCurrentLimitReactorsRef> {
public:
    TCurrentLimitReactorsRefs() : SelfStoringBook(LayoutOf<TCurrentLimitReactorsRef>()) {}
};

// ---------------------------------------------------------------------------------------------------
// The twelve books filled only from exchange files (stored inline by WriteBD)

class TBusbar : public TBaseElement {
public:
    double R = 0;
    double X = 0;
};

class TShuntReactor : public TBaseElement {
public:
    double Snom = 0;
    double Inom = 0;
    double Dp = 0;
};

// Rated power and losses: synchronous condensers, capacitor banks, thyristor compensators.
class TSnomDpFields : public TBaseElement {
public:
    double Snom = 0;
    double Dp = 0;
};
class TSyncCondenser : public TSnomDpFields {};
class TCapacitorBank : public TSnomDpFields {};
class TTiristorCondenser : public TSnomDpFields {};

class TSyncMotor : public TBaseElement {
public:
    double Pnom = 0;
    double Perfomance = 0; // efficiency
    double CosFi = 0;
    qint16 n = 0;
};

class TAsyncMotor : public TSyncMotor {
public:
    double Slip = 0;
};

// Losses only: valve arresters and surge suppressors.
class TDpFields : public TBaseElement {
public:
    double Dp = 0;
};
class TValveArrester : public TDpFields {};
class TExcessVoltageSuppressor : public TDpFields {};

class TMetersRef : public TBaseElement {
public:
    QString Unom; // the rated voltage as text (the base's real stays 0)
    qint16 Power = 0;
    qint16 Reverse = 0;
    qint16 AccuracyClass = 0;
    qint16 RevoCount = 0;
    qint16 NumberCount = 0;
    qint16 CalibrationInterval = 0;
    qint16 ServiceLife = 0;
    QString Manufacturer;
    qint16 Inom = 0;
    qint16 TariffCount = 0;
    qint16 WorkTemperatureLow = 0;
    qint16 WorkTemperatureHigh = 0;
    double Sensitivity = 0;
    double Capacity = 0;
    double Pu = 0;
    double Si = 0;
    qint32 PrefailureLife = 0;

    QString UnomText() const override { return Unom; }
};

class TTransformsIRef : public TBaseElement {
public:
    qint16 AccuracyClass = 0;
    qint16 I1nom = 0;
    qint16 I2nom = 0;
    double RatedLoad = 0;
    QString Manufacturer;
    qint32 PrefailureLife = 0;
    qint16 WorkTemperatureLow = 0;
    qint16 WorkTemperatureHigh = 0;
};

class TTransformsVRef : public TBaseElement {
public:
    qint16 AccuracyClass = 0;
    qint16 UnomB = 0;
    double UnomH = 0;
    double VoltageDrop = 0;
    QString Manufacturer;
    qint32 PrefailureLife = 0;
    qint16 WorkTemperatureLow = 0;
    qint16 WorkTemperatureHigh = 0;
};

template <>
const RefBookLayout<TBusbar>& LayoutOf<TBusbar>();
template <>
const RefBookLayout<TShuntReactor>& LayoutOf<TShuntReactor>();
template <>
const RefBookLayout<TSyncCondenser>& LayoutOf<TSyncCondenser>();
template <>
const RefBookLayout<TCapacitorBank>& LayoutOf<TCapacitorBank>();
template <>
const RefBookLayout<TTiristorCondenser>& LayoutOf<TTiristorCondenser>();
template <>
const RefBookLayout<TSyncMotor>& LayoutOf<TSyncMotor>();
template <>
const RefBookLayout<TAsyncMotor>& LayoutOf<TAsyncMotor>();
template <>
const RefBookLayout<TValveArrester>& LayoutOf<TValveArrester>();
template <>
const RefBookLayout<TExcessVoltageSuppressor>& LayoutOf<TExcessVoltageSuppressor>();
template <>
const RefBookLayout<TMetersRef>& LayoutOf<TMetersRef>();
template <>
const RefBookLayout<TTransformsIRef>& LayoutOf<TTransformsIRef>();
template <>
const RefBookLayout<TTransformsVRef>& LayoutOf<TTransformsVRef>();

// A book of the custom class, stored inline by WriteBD.
template <class E>
class InlineBook : public RefBook<E, TXMLCustomClass> {
public:
    InlineBook() : RefBook<E, TXMLCustomClass>(LayoutOf<E>()) {}
};

using TBusbars = InlineBook<TBusbar>;
using TShuntReactors = InlineBook<TShuntReactor>;
using TSyncCondensers = InlineBook<TSyncCondenser>;
using TCapacitorBanks = InlineBook<TCapacitorBank>;
using TTiristorCondensers = InlineBook<TTiristorCondenser>;
using TSyncMotors = InlineBook<TSyncMotor>;
using TAsyncMotors = InlineBook<TAsyncMotor>;
using TValveArresters = InlineBook<TValveArrester>;
using TExcessVoltageSuppressors = InlineBook<TExcessVoltageSuppressor>;
using TMetersRefs = InlineBook<TMetersRef>;
using TTransformsIRefs = InlineBook<TTransformsIRef>;
using TTransformsVRefs = InlineBook<TTransformsVRef>;

} // namespace RefClasses
