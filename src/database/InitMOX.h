#pragma once
// The calculation settings of the loss-calculation system, kept in the database table "InitParams":
// values per nominal voltage (power factor, operating voltage, load factor, ...), numbered parameters
// 100 to 116 (the company filter first) and colours. One object serves the whole process; it reads
// lazily, fills in defaults and range rules, and writes changes back through callbacks that the
// database side installs (InstallInitMOXStorage). Without callbacks it works on defaults alone.
//
// Storage keys of "InitParams" ("Key", "Param", "Value"):
//   0    the voltage list (from the table "Unom", not "InitParams")
//   1-6  per voltage ("Param" = the voltage): power factor, operating voltage, permissible voltage,
//        load factor, line colour / 1000, tau
//   100-116  numbered parameters ("Param" = 0)
//   200  colours ("Param" = colour index), colour / 1000
//   201  load ranges ("Param" = left bound), colour / 1000
//   300  the company name of parameter 100 (from "AOEnergo")

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class DbConnection;
class TDataCommon;

// An unknown voltage or colour index, a load range out of bounds.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Storage keys of the per-voltage values and of the numbered parameters.
enum TInitParamsKey : int {
    smUnomList = 0,
    smCosFi = 1,
    smUcp = 2,
    smUdop = 3,
    smKzap = 4,
    smLineColor = 5,
    smTau = 6,
    smAOEnergoGUID = 100,
    smRegionIdent = 101,
    smKdp = 102,
    smUseTemperature = 103,
    smTemperature = 104,
    smKuntp = 105,
    smSaveDetailed = 106,
    smSaveDetailedHH = 107,
    smVNCalc = 108,
    smNNCalc = 109,
    smStLoads = 110,
    smMetrolog = 111,
    smDotDisableLine = 112,
    smShowPhases = 113,
    smColorValues = 200,
    smKzagrRanges = 201,
    smAOEnergoName = 300,
};

// A colour is the platform's colour value: red in the lowest byte; the top byte FF marks a system
// colour. This value means "not set".
inline constexpr int kColorNotSet = 0x1FFFFFFF;

struct TKzagrRange {
    double LeftBound = 0; // load in per cent, 0 to 150
    int Color = 0;
};

// What a read of one storage key fills. The settings object prepares it (the voltage list for the
// per-voltage keys, the company for key 300) and takes the part that belongs to the key afterwards.
struct TInitParamsRead {
    std::vector<double> Unom;               // key 0: out; keys 1-6: in, the ascending voltage list
    std::vector<double> Values;             // keys 1-6: one entry per voltage, NaN where no row
    double Value = 0;                       // keys 100-116: the value, NaN for no row
    std::array<int, 27> Colors{};           // key 200: positions 0-17 and 100-108 (as 18-26)
    std::vector<TKzagrRange> Ranges;        // key 201
    int Company = 0;                        // key 300: in, the company identifier
    QString Name;                           // key 300: out
};

class TInitMOX;

class TMOXColors {
public:
    explicit TMOXColors(TInitMOX& init);

    // Colour indices 0 to 17 and 100 to 108; anything else raises "GetColor некоррекное значение Index".
    // An unset value of 0 to 16 gives that index's default colour.
    int GetByIndex(int index);
    void SetByIndex(int index, int colour);

    // The colour of a line of the given voltage (stored per voltage, else the voltage's default).
    int LineColor(double Unom);
    // A switched-off line: colour 14 when set, else 40 % of the line colour and 60 % of BackupColor.
    int clLineDisabledColor(int BackupColor, double Unom);

    bool GetisDotDisableLine();
    void SetisDotDisableLine(bool value);

    const std::vector<TKzagrRange>& Ranges();
    // Replaces the load ranges and writes them (each left bound must lie in 0..150).
    void SetRanges(const std::vector<TKzagrRange>& ranges);

    // Forgets what was read: line colours and ranges emptied, colour values unread.
    void Reset();

private:
    static int Position(int index);
    void EnsureColorValues();

    TInitMOX& FInit;
    std::vector<int> FLineColors;
    std::vector<TKzagrRange> FKzagrRanges;
    bool rangesRead_ = false;
    std::array<int, 27> FColorValues{};
    bool colorValuesRead_ = false;
};

class TInitMOX {
public:
    using ReadParams = std::function<void(int key, TInitParamsRead& destination)>;
    using WriteParams = std::function<void(int key, double value, double param)>;
    using WriteRanges = std::function<void()>;

    TInitMOX();
    ~TInitMOX();
    TInitMOX(const TInitMOX&) = delete;
    TInitMOX& operator=(const TInitMOX&) = delete;

    // Forgets everything read (after every login).
    void Reset();

    // Numbered parameters 100 to 116, with their defaults and ranges applied on reading; any other
    // index raises SettingsError.
    double GetByIndex(int index);
    bool GetByIndexBool(int index) { return GetByIndex(index) != 0; }
    int GetByIndexInt(int index);
    quint8 GetByIndexByte(int index) { return quint8(GetByIndexInt(index)); }
    bool GetShowArrowDirection(int index) { return GetByIndexBool(index); }
    // Invalid values are replaced by their defaults; a changed value is written (parameter 100 also
    // to the settings store as "AOEnergo").
    void SetByIndex(int index, double value);
    void SetByIndexBool(int index, bool value) { SetByIndex(index, value ? 1 : 0); }
    void SetByIndexInt(int index, int value) { SetByIndex(index, value); }
    void SetByIndexByte(int index, quint8 value) { SetByIndex(index, value); }
    void SetShowArrowDirection(int index, bool flag) { SetByIndexBool(index, flag); }

    // The name of the company of parameter 100; empty when it is 0 (all companies).
    QString GetAOEnergoName();

    // The company with the most feeders in the database of `connection` (only while it is open); when
    // none has feeders, the settings store's "AOEnergo" when above 0, else 0.
    static int DefaultCompany(DbConnection& connection);

    // Per-voltage values; the voltage is mapped to its standard value first ("Некоррекное значение
    // Unom" when the voltage list lacks it).
    double GetCosFi(double Unom);
    double GetKzap(double Unom);
    double GetSqrKfg(double Unom);   // the squared form factor of the load factor
    double GetUcp(double Unom);
    double GetUdop(double Unom);     // as stored, NaN when not
    double GetTau(double Unom);      // as stored, NaN when not

    // The position of a voltage in the voltage list.
    int UnomIndex(double Unom);
    const std::vector<double>& UnomList();

    TMOXColors& Colors() { return *FColors; }

    // The storage callbacks; empty ones leave the object on defaults.
    ReadParams FOnReadParams;
    WriteParams FOnWriteParams;
    WriteRanges FOnInitMOXWriteRanges;

private:
    friend class TMOXColors;
    // The cached value of a numbered parameter; SettingsError outside 100..116.
    double& ParamSlot(int index);
    // Reads a per-voltage key into `values` once (while it is empty); missing entries stay NaN.
    void EnsurePerVoltage(int key, std::vector<double>& values);
    void Read(int key, TInitParamsRead& destination);

    std::unique_ptr<TMOXColors> FColors;
    std::vector<double> FCosFi, FUcp, FKzap, FUdop, FTau;
    std::array<double, 17> FParams{};
    QString FAOEnergoName;
    bool nameRead_ = false;
    std::vector<double> FUnom;
};

// The settings object of the process.
TInitMOX& InitMOX();

// Installs the callbacks that read and write "InitParams" over the connection of `data` (the main data
// module installs its own when it is made), and the reset after every login. Each read and write runs
// only while that connection is open, in a transaction of its own; a storage error is swallowed (the
// caller goes on with defaults). A write that the table's older check constraint rejects replaces that
// constraint once and is tried again. The module must outlive the callbacks: UninstallInitMOXStorage
// removes them (the settings then work on defaults alone).
void InstallInitMOXStorage(TDataCommon& data);
void UninstallInitMOXStorage();
