/*
 * Writes the equipment reference books of the demo network from constant tables and collects the
 * entries the network generator reuses. WriteDemoReferences first writes the conductor type and
 * switching-device type tables, each with its own block of generator keys. It then reserves one
 * block from ReferenceIdent, sized by CountReferenceRows, and hands those keys out one by one, in
 * array order, to conductors, switching devices, transformers, reactors and, through
 * WriteOtherBooks, the remaining books. Conductor and device rows find their type row by adding
 * their enum value to the first key of the type block, so enums and arrays must stay in step.
 */
#include "demo/DemoReferences.h"

#include "database/DbError.h"

#include <array>

namespace {

// A value that the books keep as NULL when it is not significant (a device without a breaking
// current, a transformer without taps).
QVariant Opt(double value) { return value == 0.0 ? QVariant() : QVariant(value); }

// A null pointer, as for a conductor without an additional string, gives a null QString rather
// than an empty one. A non-null pointer is read up to its terminating zero.
QString Text(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

// ---- conductors -------------------------------------------------------------------------------

enum Use { Overhead, Protected, Cable10, Cable6, LvOverhead, LvInsulated, LvCable };

// One row of ProvodTypes: nominal voltage in kV, a type name and the CableFlags value written
// unchanged. kProvodTypes is indexed by Use, so a type's key is the first reserved type key plus
// its Use value, and the enum order and the array order must match.
struct ProvodType {
    double unom;
    const char16_t* name;
    // The three cable types carry 2 or 3 here and the wires 0.
    int cableFlags;
};

// Indexed by Use.
const std::array<ProvodType, 7> kProvodTypes = {{
    {10, u"Провод неизолированный", 0},
    {10, u"Провод защищенный", 0},
    {10, u"Кабель", 2},
    {6, u"Кабель", 2},
    {0.38, u"Провод неизолированный", 0},
    {0.38, u"Провод самонесущий изолированный", 0},
    {0.38, u"Кабель", 3},
}};

// Written to the PhaseNull columns of a Cables row that shares the conductor's key, in the units
// of Provod; the neutral's B0 is always written as 0.
struct Neutral { // neutral of a 0.38 kV cable that differs from its phase cores ("Cables")
    double f, r0, x0;
    int idop;
};

// One conductor entry. Its use picks both its type row and the DemoReferences list it joins.
// addStr may be null. b0 is 0 for every 0.38 kV conductor.
struct Provod {
    Use use;
    const char16_t* mark;
    int f;
    const char16_t* addStr;
    double r0, x0, b0; // Ohm/km, Ohm/km, uS/km
    int idop;          // A
    double tgDelta;
    // Entries written with {} zero-initialize every member, so their f is 0 and they get no Cables
    // row.
    Neutral neutral;   // f 0: none
};

const Provod kProvods[] = {
    {Overhead, u"АС-35/6,2", 35, u"ГОСТ 839-80", 0.773, 0.403, 2.85, 175, 0, {}},
    {Overhead, u"АС-50/8", 50, u"ГОСТ 839-80", 0.592, 0.392, 2.87, 210, 0, {}},
    {Overhead, u"АС-70/11", 70, u"ГОСТ 839-80", 0.422, 0.382, 2.94, 265, 0, {}},
    {Overhead, u"АС-95/16", 95, u"ГОСТ 839-80", 0.301, 0.371, 3.02, 330, 0, {}},
    {Overhead, u"АС-120/19", 120, u"ГОСТ 839-80", 0.244, 0.365, 3.08, 390, 0, {}},
    {Protected, u"СИП-3 1х50", 50, u"20 кВ", 0.720, 0.319, 3.10, 245, 0, {}},
    {Protected, u"СИП-3 1х70", 70, u"20 кВ", 0.493, 0.309, 3.20, 310, 0, {}},
    {Protected, u"СИП-3 1х95", 95, u"20 кВ", 0.363, 0.300, 3.30, 370, 0, {}},
    {Cable10, u"ААШв-10 3х70", 70, nullptr, 0.443, 0.086, 94.0, 165, 0.008, {}},
    {Cable10, u"ААШв-10 3х120", 120, nullptr, 0.258, 0.081, 119.0, 225, 0.008, {}},
    {Cable10, u"ААБл-10 3х185", 185, nullptr, 0.167, 0.077, 140.0, 290, 0.008, {}},
    {Cable10, u"АПвПу2г-10 1х240", 240, u"экран 35", 0.125, 0.104, 88.0, 410, 0.001, {}},
    {Cable6, u"ААШв-6 3х95", 95, nullptr, 0.326, 0.083, 120.0, 205, 0.008, {}},
    {Cable6, u"ААБл-6 3х150", 150, nullptr, 0.206, 0.079, 146.0, 255, 0.008, {}},
    {LvOverhead, u"А-35", 35, nullptr, 0.830, 0.350, 0, 170, 0, {}},
    {LvOverhead, u"А-50", 50, nullptr, 0.576, 0.341, 0, 215, 0, {}},
    {LvOverhead, u"А-70", 70, nullptr, 0.420, 0.327, 0, 265, 0, {}},
    {LvInsulated, u"СИП-2 3х35+1х54,6", 35, nullptr, 0.868, 0.0802, 0, 160, 0, {}},
    {LvInsulated, u"СИП-2 3х50+1х54,6", 50, nullptr, 0.641, 0.0794, 0, 195, 0, {}},
    {LvInsulated, u"СИП-2 3х70+1х54,6", 70, nullptr, 0.443, 0.0785, 0, 240, 0, {}},
    {LvCable, u"АВБбШв 4х50", 50, nullptr, 0.641, 0.0625, 0, 140, 0, {}},
    {LvCable, u"АВБбШв 3х95+1х50", 95, nullptr, 0.320, 0.0602, 0, 200, 0, {50, 0.641, 0.0625, 140}},
    {LvCable, u"АВВГ 3х120+1х70", 120, u"нг(А)", 0.253, 0.0602, 0, 220, 0, {70, 0.443, 0.0612, 175}},
    {LvCable, u"АПвБбШв 3х150+1х70", 150, nullptr, 0.206, 0.0596, 0, 255, 0, {70, 0.443, 0.0612, 175}},
};

// ---- switching devices ------------------------------------------------------------------------

enum SwitchType { Breaker, Disconnector, LoadSwitch, Recloser, Fuse };

// Names of the SwitchGN rows, indexed by SwitchType; a switch row's type key is the first reserved
// key plus its SwitchType. The element type is deduced from the initializers.
const std::array kSwitchTypes = {u"Выключатель", u"Разъединитель", u"Выключатель нагрузки", u"Реклоузер",
                                 u"Предохранитель"};

// One SwitchGR entry, where a rating of 0 means the device has none. Every numeric rating goes
// through Opt and is then written as NULL. So the disconnectors get no breaking current or
// switching times, and the fuse gets no dynamic or thermal current.
struct Switch {
    SwitchType type;
    double unom;
    const char16_t* mark;
    const char16_t* addStr;
    double inom, ioff, id, it, toff, ton; // A, kA, kA, kA, s, s
};

// Only the 10 kV entries can fill the breaker, disconnector, load switch or recloser slot of
// DemoReferences. The 35 kV breaker and the fuse are written to the book only.
const Switch kSwitches[] = {
    {Breaker, 10, u"ВВ/TEL-10-12,5/630", u"У2", 630, 12.5, 32, 12.5, 0.015, 0.05},
    {Breaker, 10, u"ВМП-10-630-20", u"У3", 630, 20, 52, 20, 0.12, 0.3},
    {Breaker, 35, u"ВГБ-35-12,5/630", u"УХЛ1", 630, 12.5, 35, 12.5, 0.05, 0.08},
    {Disconnector, 10, u"РЛНД-10/400", u"УХЛ1", 400, 0, 25, 10, 0, 0},
    {Disconnector, 10, u"РВЗ-10/630", u"У3", 630, 0, 52, 20, 0, 0},
    {LoadSwitch, 10, u"ВНА-10/630", u"У3", 630, 0.63, 31.5, 12.5, 0, 0},
    {Recloser, 10, u"РВА/TEL-10-12,5/630", u"УХЛ1", 630, 12.5, 32, 12.5, 0.02, 0.06},
    {Fuse, 10, u"ПКТ101-10-31,5-12,5", u"У3", 31.5, 12.5, 0, 0, 0, 0},
};

// ---- power transformers -----------------------------------------------------------------------

struct Transformer2 {
    const char16_t* type; // "TypeTR", 8 characters at most
    // unomB is written both as Unom and as UnomB. snom is in kVA, pxx and pkz in kW, uk and ixx in
    // %, as in DemoTransformer.
    double snom, unomB, unomH, uk, pxx, pkz, ixx;
    const char16_t* addStr;
};

// Every two-winding entry is written with 5 taps of 2.5 and becomes a DemoTransformer of kind 4.
// Its mark joins type and rating, so the first row is listed as ТМ-25.
const Transformer2 kTransformers2[] = {
    {u"ТМ", 25, 10, 0.4, 4.5, 0.13, 0.60, 3.2, u"У1"},     {u"ТМ", 40, 10, 0.4, 4.5, 0.175, 0.88, 3.0, u"У1"},
    {u"ТМ", 63, 10, 0.4, 4.5, 0.24, 1.28, 2.8, u"У1"},     {u"ТМ", 100, 10, 0.4, 4.5, 0.33, 1.97, 2.6, u"У1"},
    {u"ТМ", 160, 10, 0.4, 4.5, 0.51, 2.65, 2.4, u"У1"},    {u"ТМ", 250, 10, 0.4, 4.5, 0.74, 3.70, 2.3, u"У1"},
    {u"ТМ", 400, 10, 0.4, 4.5, 0.95, 5.50, 2.1, u"У1"},    {u"ТМ", 630, 10, 0.4, 5.5, 1.31, 7.60, 2.0, u"У1"},
    {u"ТМГ", 160, 10, 0.4, 4.5, 0.41, 2.60, 1.9, u"УХЛ1"}, {u"ТМГ", 250, 10, 0.4, 4.5, 0.55, 3.60, 1.6, u"УХЛ1"},
    {u"ТМГ", 400, 10, 0.4, 4.5, 0.80, 5.50, 1.4, u"УХЛ1"}, {u"ТМГ", 630, 10, 0.4, 5.5, 1.05, 7.60, 1.3, u"УХЛ1"},
    {u"ТМГ", 1000, 10, 0.4, 5.5, 1.40, 10.8, 1.2, u"УХЛ1"}, {u"ТСЗ", 400, 10, 0.4, 5.5, 1.30, 5.40, 3.0, u"У3"},
    {u"ТМ", 100, 6, 0.4, 4.5, 0.33, 1.97, 2.6, u"У1"},     {u"ТМ", 160, 6, 0.4, 4.5, 0.51, 2.65, 2.4, u"У1"},
    {u"ТМ", 250, 6, 0.4, 4.5, 0.74, 3.70, 2.3, u"У1"},     {u"ТМ", 400, 6, 0.4, 4.5, 0.95, 5.50, 2.1, u"У1"},
    {u"ТМ", 630, 6, 0.4, 5.5, 1.31, 7.60, 2.0, u"У1"},
};

// Split-winding transformer with two low windings, unomH1 and unomH2, and high-to-low and
// low-to-low short-circuit voltages. For DemoReferences only unomH1 and ukBH are kept, as the low
// voltage and uk of kind 5.
struct TransformerSS {
    const char16_t* type;
    double snom, unomB, unomH1, unomH2, ukBH, ukHH, pxx, pkz, ixx;
    int taps;
    double tap;
    const char16_t* addStr;
};

// The type string already carries rating and voltage here, so it is used unchanged as the
// DemoTransformer mark.
const TransformerSS kTransformersSS[] = {
    {u"ТСЗП-1000/10", 1000, 10, 0.69, 0.69, 8.0, 16.0, 3.0, 11.0, 1.5, 5, 2.5, u"У3"},
    {u"ТРСЗП-1600/10", 1600, 10, 0.4, 0.4, 8.5, 17.0, 3.9, 15.5, 1.3, 5, 2.5, u"У3"},
    {u"ТСЗП-630/6", 630, 6, 0.69, 0.69, 7.5, 15.0, 2.2, 7.8, 1.6, 5, 2.5, u"У3"},
    {u"ТРДНС-25000/35", 25000, 35, 6.3, 6.3, 9.5, 30.0, 25.0, 115.0, 0.5, 17, 1.5, u"У1"},
};

// kind 6 rows go to Transforms3 and any other kind to TransformsA. In DemoReferences the middle
// voltage unomC stands as the low voltage, and the high-to-low pkzBH and ukBH stand as pkz and uk.
struct Transformer3 { // also the autotransformers
    int kind;
    const char16_t* type;
    double snom, unomB, unomC, unomH, pxx, ixx;
    double pkzBC, pkzBH, pkzCH, ukBC, ukBH, ukCH;
    double sobmB, sobmC, sobmH;
    int tapsB;
    double tapB;
    // A winding without taps has 0 for both count and step, and both are then written as NULL
    // through Opt.
    int tapsC;
    double tapC;
    const char16_t* addStr;
};

// The kind values 6 and 7 are the DemoTransformer reference kinds that transformersFor selects on.
const Transformer3 kTransformers3[] = {
    {6, u"ТМТ-1000/10", 1000, 10, 6.3, 0.4, 2.5, 1.8, 12.0, 12.5, 9.5, 6.0, 10.5, 4.0, 1000, 1000, 1000, 5, 2.5, 0, 0, u"У1"},
    {6, u"ТМТ-1600/10", 1600, 10, 6.3, 0.4, 3.3, 1.6, 17.0, 18.0, 13.5, 6.5, 11.0, 4.5, 1600, 1600, 1600, 5, 2.5, 0, 0, u"У1"},
    {6, u"ТМТ-630/6", 630, 6, 3.15, 0.4, 1.7, 2.0, 8.5, 8.8, 6.6, 5.5, 9.5, 4.0, 630, 630, 630, 5, 2.5, 0, 0, u"У1"},
    {6, u"ТМТН-6300/35", 6300, 35, 10.5, 6.3, 9.2, 1.2, 46.5, 46.5, 46.5, 7.5, 16.5, 8.5, 6300, 6300, 6300, 17, 1.5, 5, 2.5, u"У1"},
    {7, u"АТМН-1600/10", 1600, 10, 6.3, 0.4, 2.8, 1.5, 12.0, 14.0, 10.0, 4.5, 9.5, 5.0, 1600, 1600, 800, 9, 1.25, 0, 0, u"УХЛ1"},
    {7, u"АТМН-1000/6", 1000, 6, 3.15, 0.4, 2.0, 1.7, 8.5, 9.5, 7.0, 4.5, 9.0, 4.5, 1000, 1000, 500, 9, 1.25, 0, 0, u"УХЛ1"},
    {7, u"АТДЦТН-63000/220/110", 63000, 220, 121, 11, 45.0, 0.5, 215, 215, 215, 11.0, 35.7, 21.9, 63000, 63000, 31500, 13, 2.0, 0, 0, u"У1"},
};

// ---- the other equipment books ----------------------------------------------------------------

struct Reactor {
    const char16_t* mark;
    double unom;
    const char16_t* snom; // kept as text
    double inom, dp;
    int isDouble;
    // ksv is 0 for the single reactors and is then written as NULL; isDouble and x are written as
    // given.
    double x, ksv;
};

// reactorsFor matches unom exactly: reactorsFor(10) gives the first three entries, reactorsFor(6)
// only the last.
const Reactor kReactors[] = {
    {u"РБ-10-630-0,40", 10, u"3х159", 630, 2.9, 0, 0.40, 0},
    {u"РБ-10-1000-0,35", 10, u"3х350", 1000, 4.4, 0, 0.35, 0},
    {u"РБСД-10-2х1600-0,35", 10, u"3х2х896", 1600, 8.1, 1, 0.35, 0.5},
    {u"РБ-6-630-0,25", 6, u"3х99", 630, 2.4, 0, 0.25, 0},
};

struct Rated { // books of mark, voltage and up to five numbers
    const char16_t* mark;
    // Only the first valueCount of a to e reach the database, in the order of the book's column
    // list. The trailing zeros are never written.
    double unom, a, b, c, d, e;
};

const Rated kBusbars[] = {
    {u"ШМА-4-1250", 0.38, 0.034, 0.016, 0, 0, 0}, {u"ШМА-4-1600", 0.38, 0.030, 0.014, 0, 0, 0},
    {u"ШРА-4-250", 0.38, 0.210, 0.210, 0, 0, 0},  {u"ШЗК-10-3150", 10, 0.016, 0.110, 0, 0, 0},
    {u"ТЗК-6-1600", 6, 0.030, 0.160, 0, 0, 0},
};
const Rated kShuntReactors[] = {
    {u"РОМБС-3300/10", 10, 3300, 190, 18, 0, 0}, {u"РТСТ-6300/10", 10, 6300, 364, 30, 0, 0},
    {u"ФРОМ-3200/6", 6, 3200, 308, 16, 0, 0},    {u"РТД-20000/35", 35, 20000, 330, 60, 0, 0},
};
const Rated kSyncCondensers[] = {
    {u"КСВБ-50-11", 11, 50000, 600, 0, 0, 0},
    {u"КСВБО-100-11", 11, 100000, 1100, 0, 0, 0},
    {u"КС-16-10", 10.5, 16000, 260, 0, 0, 0},
};
const Rated kCapacitorBanks[] = {
    {u"УКРМ-10,5-900", 10.5, 900, 2.7, 0, 0, 0},  {u"УКРМ-6,3-450", 6.3, 450, 1.4, 0, 0, 0},
    {u"УКМ58-0,4-200-50", 0.4, 200, 0.9, 0, 0, 0}, {u"КРМ-0,4-100", 0.4, 100, 0.45, 0, 0, 0},
};
const Rated kThyristorCompensators[] = {
    {u"СТК-10-25", 10, 25000, 150, 0, 0, 0},
    {u"СТК-6-16", 6, 16000, 100, 0, 0, 0},
    {u"СТК-35-50", 35, 50000, 280, 0, 0, 0},
};
// Four values each, for Pnom, CosFi, Performance and n in the order of the SynchronousMotors book.
const Rated kSyncMotors[] = {
    {u"СДН-2-16-46-10", 10, 1600, 0.9, 0.962, 600, 0}, {u"СДНЗ-2-16-54-12", 6, 800, 0.9, 0.950, 500, 0},
    {u"СТД-1600-2", 10, 1600, 0.9, 0.974, 3000, 0},    {u"СДН-14-49-8", 6, 630, 0.9, 0.948, 750, 0},
};
// All five values are used here; the last one goes to Slip.
const Rated kAsyncMotors[] = {
    {u"ДАЗО4-450У-4", 6, 400, 0.87, 0.945, 1485, 0.010}, {u"А4-400Х-4", 6, 500, 0.88, 0.950, 1480, 0.013},
    {u"АИР355S4", 0.38, 250, 0.89, 0.955, 1485, 0.010},  {u"5АМ315М4", 0.38, 200, 0.90, 0.953, 1485, 0.010},
};
const Rated kValveArresters[] = {
    {u"РВО-10", 10, 0.010, 0, 0, 0, 0}, {u"РВО-6", 6, 0.008, 0, 0, 0, 0},
    {u"РВС-35", 35, 0.020, 0, 0, 0, 0}, {u"РВН-0,5", 0.38, 0.002, 0, 0, 0, 0},
};
const Rated kSuppressors[] = {
    {u"ОПН-10/12,0 УХЛ1", 10, 0.005, 0, 0, 0, 0},  {u"ОПН-6/7,6 УХЛ1", 6, 0.004, 0, 0, 0, 0},
    {u"ОПН-35/40,5 УХЛ1", 35, 0.012, 0, 0, 0, 0}, {u"ОПН-0,38 УХЛ1", 0.38, 0.001, 0, 0, 0, 0},
};

// One generic book: its table, the extra column list spliced in after the three fixed columns, and
// how many of a to e fill them. valueCount must equal the number of names in columns, because the
// placeholders are counted from it.
struct RatedBook {
    const char* table;
    const char* columns; // after "Ident", "Marka", "Unom"
    int valueCount;
    const Rated* rows;
    size_t count;
};

// Takes the row array by reference, so N, the row count, is the array's own size.
template <size_t N>
constexpr RatedBook Book(const char* table, const char* columns, int valueCount, const Rated (&rows)[N])
{
    return {table, columns, valueCount, rows, N};
}

// Each column list starts with a comma because it is appended right after "Unom" in the insert.
const RatedBook kRatedBooks[] = {
    Book("Busbars", R"(, "R", "X")", 2, kBusbars),
    Book("ShuntReactorsRef", R"(, "Snom", "Inom", "dP")", 3, kShuntReactors),
    Book("SynchronousCondensers", R"(, "Snom", "dP")", 2, kSyncCondensers),
    Book("CapacitorBanks", R"(, "Snom", "dP")", 2, kCapacitorBanks),
    Book("TiristorCondensers", R"(, "Snom", "dP")", 2, kThyristorCompensators),
    Book("SynchronousMotors", R"(, "Pnom", "CosFi", "Performance", "n")", 4, kSyncMotors),
    Book("AsynchronousMotors", R"(, "Pnom", "CosFi", "Performance", "n", "Slip")", 5, kAsyncMotors),
    Book("ValveArresters", R"(, "dP")", 1, kValveArresters),
    Book("ExcessVoltageSuppressors", R"(, "dP")", 1, kSuppressors),
};

// Fields shared by meters, current and voltage transformers. They are the name, the maker, the
// accuracy class, the pre-failure life and the low and high working temperatures.
struct Instrument { // meters, current and voltage transformers
    const char16_t* indication;
    const char16_t* manufacturer;
    int accuracy, prefailureLife, low, high;
};

struct Meter {
    Instrument i;
    // These go to Power, Reverse, RevoCount, NumberCount, CalibrationInterval, ServiceLife and
    // Inom in turn.
    int power, reverse, revo, digits, interval, life, inom;
    const char16_t* unom;
    int tariffs;
    double capacity, sensitivity, si, pu;
};

const Meter kMeters[] = {
    {{u"Меркурий 230 ART-01", u"Инкотекс", 1, 150000, -40, 55}, 3, 0, 1000, 8, 10, 30, 5, u"3x230/400", 4, 99999.99, 0.004, 0.1, 1.0},
    {{u"СЭТ-4ТМ.03М", u"ННПО им. Фрунзе", 1, 165000, -40, 70}, 3, 1, 5000, 8, 12, 30, 5, u"3x57,7/100", 4, 999999.99, 0.001, 0.1, 1.0},
    {{u"ЦЭ6803В", u"Энергомера", 1, 141000, -40, 60}, 3, 0, 1600, 7, 16, 30, 5, u"3x230/400", 1, 99999.9, 0.01, 0.2, 1.5},
    {{u"СО-ИБМ1", u"Электроприбор", 2, 100000, -20, 55}, 1, 0, 3200, 6, 16, 32, 5, u"220", 1, 99999.9, 0.02, 0.2, 1.5},
};

struct CurrentTransformer {
    Instrument i;
    int i1, i2;
    double load, unom;
};

const CurrentTransformer kCurrentTransformers[] = {
    {{u"ТОЛ-10-I-2", u"СЗТТ", 1, 300000, -60, 40}, 100, 5, 10, 10},
    {{u"ТПЛ-10-М", u"СЗТТ", 1, 250000, -45, 40}, 200, 5, 10, 10},
    {{u"ТОЛ-СЭЩ-10", u"Электрощит Самара", 1, 300000, -60, 40}, 300, 5, 15, 10},
    {{u"Т-0,66 У3", u"СЗТТ", 1, 200000, -45, 40}, 300, 5, 5, 0.66},
};

struct VoltageTransformer {
    Instrument i;
    int unomB;
    double unomH, unom, drop;
};

const VoltageTransformer kVoltageTransformers[] = {
    {{u"НАМИ-10-95 УХЛ2", u"Энергия", 1, 250000, -45, 40}, 10000, 100, 10, 0.25},
    {{u"НТМИ-6-66", u"Энергия", 1, 200000, -45, 40}, 6000, 100, 6, 0.30},
    {{u"ЗНОЛ.06-10", u"СЗТТ", 1, 250000, -60, 40}, 10000, 57.7, 10, 0.25},
    {{u"НОМ-10-66", u"Энергия", 3, 200000, -45, 40}, 10000, 100, 10, 0.40},
};

// Counts every row that takes a key from the ReferenceIdent block: the fixed arrays and the rows
// of each generic book. The type tables use their own generators and are left out. The count must
// cover exactly the loops that use key++ in WriteDemoReferences and WriteOtherBooks, or the keys
// run past the reserved block.
int CountReferenceRows()
{
    size_t count = std::size(kProvods) + std::size(kSwitches) + std::size(kTransformers2) + std::size(kTransformersSS)
                   + std::size(kTransformers3) + std::size(kReactors) + std::size(kMeters)
                   + std::size(kCurrentTransformers) + std::size(kVoltageTransformers);
    for (const RatedBook& book : kRatedBooks)
        count += book.count;
    return int(count);
}

// Writes the generic books, then the meters, current transformers and voltage transformers. It
// continues the key sequence it gets by reference, so the shared block is used without gaps.
void WriteOtherBooks(DbConnection& connection, int& key)
{
    for (const RatedBook& book : kRatedBooks) {
        // Three placeholders for Ident, Marka and Unom, plus one per value. Busbars, with
        // valueCount 2, ends in "values (?, ?, ?, ?, ?)".
        QString marks = QStringLiteral("?, ?, ?");
        for (int i = 0; i < book.valueCount; ++i)
            marks += QStringLiteral(", ?");
        // Table and column names are spliced into the statement text because they are identifiers;
        // only the values are bound.
        const QString sql = QStringLiteral(R"(insert into "%1" ("Ident", "Marka", "Unom"%2) values (%3))")
                                .arg(QString::fromUtf8(book.table), QString::fromUtf8(book.columns), marks);
        for (size_t r = 0; r < book.count; ++r) {
            const Rated& row = book.rows[r];
            // Each row takes the next key, in book order, then its mark and voltage.
            std::vector<QVariant> values{key++, Text(row.mark), row.unom};
            // Copying the five slots into an array lets the first valueCount be taken by index:
            // AsynchronousMotors takes all five, ValveArresters only a.
            const double numbers[] = {row.a, row.b, row.c, row.d, row.e};
            for (int i = 0; i < book.valueCount; ++i)
                values.emplace_back(numbers[i]);
            connection.execute(sql, values);
        }
    }

    // The bound values below must follow this column list exactly; the shared Instrument fields
    // are spread through it.
    const QString meters = QStringLiteral(
        R"(insert into "MetersRef" ("Ident", "Indication", "Power", "Reverse", "AccuracyClass", "RevoCount", )"
        R"("NumberCount", "CalibrationInterval", "ServiceLife", "Manufacturer", "Inom", "Unom", "TariffCount", )"
        R"("Capacity", "Sensitivity", "Si", "Pu", "PrefailureLife", "WorkTemperatureLow", "WorkTemperatureHigh") )"
        R"(values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
    for (const Meter& m : kMeters)
        connection.execute(meters, {key++, Text(m.i.indication), m.power, m.reverse, m.i.accuracy, m.revo, m.digits,
                                    m.interval, m.life, Text(m.i.manufacturer), m.inom, Text(m.unom), m.tariffs,
                                    m.capacity, m.sensitivity, m.si, m.pu, m.i.prefailureLife, m.i.low, m.i.high});

    const QString currents = QStringLiteral(
        R"(insert into "TransformsIRef" ("Ident", "Indication", "AccuracyClass", "I1nom", "I2nom", "RatedLoad", )"
        R"("Unom", "Manufacturer", "PrefailureLife", "WorkTemperatureLow", "WorkTemperatureHigh") )"
        R"(values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
    for (const CurrentTransformer& t : kCurrentTransformers)
        connection.execute(currents, {key++, Text(t.i.indication), t.i.accuracy, t.i1, t.i2, t.load, t.unom,
                                      Text(t.i.manufacturer), t.i.prefailureLife, t.i.low, t.i.high});

    const QString voltages = QStringLiteral(
        R"(insert into "TransformsVRef" ("Ident", "Indication", "AccuracyClass", "UnomB", "UnomH", "Unom", )"
        R"("VoltageDrop", "Manufacturer", "PrefailureLife", "WorkTemperatureLow", "WorkTemperatureHigh") )"
        R"(values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
    for (const VoltageTransformer& t : kVoltageTransformers)
        connection.execute(voltages, {key++, Text(t.i.indication), t.i.accuracy, t.unomB, t.unomH, t.unom, t.drop,
                                      Text(t.i.manufacturer), t.i.prefailureLife, t.i.low, t.i.high});
}

} // namespace

// gen_id advances the generator by count and returns the new value, so the reserved keys end
// there. With the generator at 100 and count 7 it returns 107, and the function returns 101,
// leaving keys 101 to 107. A query that yields no row throws DbError.
int ReserveKeys(DbConnection& connection, const char* generator, int count)
{
    // The increment is bound as a parameter cast to integer, while the generator name is spliced
    // into the text as an identifier.
    SqlStatement& statement = connection.statement(
        QStringLiteral(R"(select gen_id("%1", cast(? as integer)) from rdb$database)").arg(QString::fromUtf8(generator)));
    statement.bind(0, count).exec();
    if (!statement.next())
        throw DbError(QStringLiteral("генератор %1 не ответил").arg(QString::fromUtf8(generator)));
    // The value is read as 64-bit before finish(), then narrowed to int on return.
    const qint64 last = statement.value(0).toLongLong();
    statement.finish();
    return int(last - count + 1);
}

// A linear scan with an exact comparison of unom, so callers pass the book's own value, such as 10
// or 6. transformersFor(4, 6) returns the five 6 kV ТМ units. The pointers lead into transformers
// and stay valid only while that vector is unchanged.
std::vector<const DemoTransformer*> DemoReferences::transformersFor(int kind, double unom) const
{
    std::vector<const DemoTransformer*> result;
    for (const DemoTransformer& t : transformers)
        if (t.kind == kind && t.unom == unom)
            result.push_back(&t);
    return result;
}

// Same scan as transformersFor, on voltage alone, with pointers into reactors.
std::vector<const DemoReactor*> DemoReferences::reactorsFor(double unom) const
{
    std::vector<const DemoReactor*> result;
    for (const DemoReactor& r : reactors)
        if (r.unom == unom)
            result.push_back(&r);
    return result;
}

// The type rows come first, since the conductor and device rows refer to their keys. Then come
// conductors, switches, transformers and reactors, and the generic books last, all drawing from
// one key block.
DemoReferences WriteDemoReferences(DbConnection& connection)
{
    DemoReferences refs;

    // Type keys are consecutive and inserted in Use order. With a first key of 11, a Cable6
    // conductor (Use 3) points at 14.
    int typeKey = ReserveKeys(connection, "ProvodTypesIdent", int(kProvodTypes.size()));
    const int firstType = typeKey;
    for (const ProvodType& type : kProvodTypes)
        connection.execute(QStringLiteral(R"(insert into "ProvodTypes" ("Ident", "Unom", "Name", "CableFlags") values (?, ?, ?, ?))"),
                           {typeKey++, type.unom, Text(type.name), type.cableFlags});

    int switchTypeKey = ReserveKeys(connection, "SwitchGNIdent", int(kSwitchTypes.size()));
    const int firstSwitchType = switchTypeKey;
    for (const char16_t* name : kSwitchTypes)
        connection.execute(QStringLiteral(R"(insert into "SwitchGN" ("Ident", "Name") values (?, ?))"),
                           {switchTypeKey++, Text(name)});

    // One block for every remaining row; CountReferenceRows must agree with the inserts that
    // follow.
    int key = ReserveKeys(connection, "ReferenceIdent", CountReferenceRows());

    for (const Provod& p : kProvods) {
        const int ident = key++;
        // G0 and Hide are always written as 0.
        connection.execute(QStringLiteral(R"(insert into "Provods" ("Ident", "ProvodType", "Marka", F, "AddStr", R0, X0, B0, )"
                                          R"("Idop", G0, "TgDelta", "Hide") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))"),
                           {ident, firstType + int(p.use), Text(p.mark), p.f, Text(p.addStr), p.r0, p.x0, p.b0, p.idop,
                            0.0, p.tgDelta, 0});
        // Only a conductor with a neutral of its own gets a Cables row, keyed by the same ident,
        // with three phases.
        if (p.neutral.f > 0)
            connection.execute(QStringLiteral(R"(insert into "Cables" ("Ident", "NumberPhases", "PhaseNull_F", "PhaseNull_R0", )"
                                              R"("PhaseNull_X0", "PhaseNull_B0", "PhaseNull_Idop") values (?, ?, ?, ?, ?, ?, ?))"),
                               {ident, 3, p.neutral.f, p.neutral.r0, p.neutral.x0, 0.0, p.neutral.idop});
        const bool cable = p.use == Cable10 || p.use == Cable6 || p.use == LvCable;
        // Cables get structure 2, protected and self-supporting insulated wires get 3, and bare
        // wires get 1.
        const int structure = cable ? 2 : (p.use == Protected || p.use == LvInsulated) ? 3 : 1;
        const DemoConductor conductor{ident, Text(p.mark), p.f, p.idop, cable, structure};
        switch (p.use) {
        case Overhead: refs.overhead.push_back(conductor); break;
        case Protected: refs.protectedWire.push_back(conductor); break;
        case Cable10: refs.cable10.push_back(conductor); break;
        case Cable6: refs.cable6.push_back(conductor); break;
        case LvOverhead:
            // The 35 mm² bare 0.38 kV wire doubles as lvNeutral and also stays in lvOverhead.
            if (p.f == 35)
                refs.lvNeutral = conductor;
            refs.lvOverhead.push_back(conductor);
            break;
        case LvInsulated: refs.lvInsulated.push_back(conductor); break;
        case LvCable: refs.lvCable.push_back(conductor); break;
        }
    }

    for (const Switch& s : kSwitches) {
        const int ident = key++;
        connection.execute(QStringLiteral(R"(insert into "SwitchGR" ("Ident", "Unom", "SwitchGType", "Marka", "AddStr", "Inom", )"
                                          R"("Ioff", "Id", "It", "Toff", "Ton") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))"),
                           {ident, s.unom, firstSwitchType + int(s.type), Text(s.mark), Text(s.addStr), Opt(s.inom),
                            Opt(s.ioff), Opt(s.id), Opt(s.it), Opt(s.toff), Opt(s.ton)});
        const DemoSwitch device{ident, Text(s.mark), s.inom};
        // Every device has already been written to the book; only 10 kV ones go on to fill a
        // DemoReferences slot.
        if (s.unom != 10)
            continue;
        // A DemoSwitch starts with ident 0, so the check keeps the first 10 kV breaker and
        // disconnector in table order. Load switch and recloser take the last match, the only one
        // of each. Fuses are not kept.
        if (s.type == Breaker && refs.breaker.ident == 0)
            refs.breaker = device;
        else if (s.type == Disconnector && refs.disconnector.ident == 0)
            refs.disconnector = device;
        else if (s.type == LoadSwitch)
            refs.loadSwitch = device;
        else if (s.type == Recloser)
            refs.recloser = device;
    }

    for (const Transformer2& t : kTransformers2) {
        const int ident = key++;
        connection.execute(QStringLiteral(R"(insert into "Transforms2" ("Ident", "Unom", "TypeTR", "Snom", "AddStr", "Uk", "Pxx", )"
                                          R"("Pkz", "Ixx", "UnomB", "UnomH", "NumberOtp", "DeltaUotp") )"
                                          R"(values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))"),
                           {ident, t.unomB, Text(t.type), t.snom, Text(t.addStr), t.uk, t.pxx, t.pkz, t.ixx, t.unomB,
                            t.unomH, 5, 2.5});
        // The mark joins type and rating, giving ТМГ-630 for instance; the high voltage serves as
        // unom.
        refs.transformers.push_back({ident, 4, QStringLiteral("%1-%2").arg(Text(t.type)).arg(t.snom), t.unomB, t.snom,
                                     t.unomH, t.pxx, t.pkz, t.ixx, t.uk});
    }

    for (const TransformerSS& t : kTransformersSS) {
        const int ident = key++;
        connection.execute(QStringLiteral(R"(insert into "TransformsSS" ("Ident", "Unom", "TypeTR", "Snom", "AddStr", "UkBH", )"
                                          R"("UkHH", "Pxx", "Pkz", "Ixx", "UnomB", "UnomH1", "UnomH2", "NumberOtp", "DeltaUotp") )"
                                          R"(values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))"),
                           {ident, t.unomB, Text(t.type), t.snom, Text(t.addStr), t.ukBH, t.ukHH, t.pxx, t.pkz, t.ixx,
                            t.unomB, t.unomH1, t.unomH2, Opt(t.taps), Opt(t.tap)});
        refs.transformers.push_back({ident, 5, Text(t.type), t.unomB, t.snom, t.unomH1, t.pxx, t.pkz, t.ixx, t.ukBH});
    }

    for (const Transformer3& t : kTransformers3) {
        const int ident = key++;
        // Kind 6 rows go to Transforms3 and autotransformers (kind 7) to TransformsA, with the
        // same column list.
        const QString table = t.kind == 6 ? QStringLiteral("Transforms3") : QStringLiteral("TransformsA");
        connection.execute(QStringLiteral(R"(insert into "%1" ("Ident", "Unom", "TypeTR", "Snom", "AddStr", "UnomB", "UnomC", )"
                                          R"("UnomH", "Pxx", "Ixx", "PkzBC", "PkzBH", "PkzCH", "UkBC", "UkBH", "UkCH", "SobmB", )"
                                          R"("SobmC", "SobmH", "NumberOtpB", "DeltaUotpB", "NumberOtpC", "DeltaUotpC") )"
                                          R"(values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))")
                               .arg(table),
                           {ident, t.unomB, Text(t.type), t.snom, Text(t.addStr), t.unomB, t.unomC, t.unomH, t.pxx,
                            t.ixx, t.pkzBC, t.pkzBH, t.pkzCH, t.ukBC, t.ukBH, t.ukCH, Opt(t.sobmB), Opt(t.sobmC),
                            Opt(t.sobmH), Opt(t.tapsB), Opt(t.tapB), Opt(t.tapsC), Opt(t.tapC)});
        refs.transformers.push_back({ident, t.kind, Text(t.type), t.unomB, t.snom, t.unomC, t.pxx, t.pkzBH, t.ixx, t.ukBH});
    }

    for (const Reactor& r : kReactors) {
        const int ident = key++;
        connection.execute(QStringLiteral(R"(insert into "CurrentLimitReactorsRef" ("Ident", "Marka", "Unom", "Snom", "Inom", "dP", )"
                                          R"("isDouble", "X", "Ksv") values (?, ?, ?, ?, ?, ?, ?, ?, ?))"),
                           {ident, Text(r.mark), r.unom, Text(r.snom), r.inom, r.dp, r.isDouble, r.x, Opt(r.ksv)});
        // Only ident, mark, voltage, current and losses are kept for the network.
        refs.reactors.push_back({ident, Text(r.mark), r.unom, r.inom, r.dp});
    }

    // Continues the same key sequence through the rest of the reserved block.
    WriteOtherBooks(connection, key);
    return refs;
}
