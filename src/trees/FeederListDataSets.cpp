/*
 * Sets up three client data sets, MainDataSet, MainDataSet038 and MainsDataSet, each with a fixed
 * table of field definitions. The TField objects are made once from these tables and kept by this
 * object. Before each open of the first two sets, the set's Tag, read as a bit set of column
 * members, decides which fields are attached and which are visible; hidden input fields that a
 * chosen calculated field needs are added too. Calc handlers then fill row numbers, the fill and
 * form factors, the current and the transformer caption. Text handlers turn marker values and
 * load-type codes into text.
 */
#include "trees/FeederListDataSets.h"

#include "common/Value.h"
#include "database/InitMOX.h"
#include "references/ReferencesUnit.h"

#include <cmath>

namespace {

// Why a field is attached besides its own member of the column set.
enum FieldRole : unsigned {
    // Roles are bits, so a field can carry several; Unom is an input of both calculations.
    kOwnMember = 0,
    kShapeInput = 1,       // an input of the fill and form factors
    kCurrentInput = 2,     // an input of the current
    kAlwaysAttached = 4,   // the key
    kNeverShown = 8,       // attached with its member, shown only through another field
    kTransformerText = 16, // attached when all three transformer columns are
};

// A field of a shared data set: name, type, caption, size, digits, the member of the column set that
// selects it (-1: none of its own) and its roles.
struct FieldDef {
    const char* name;
    TFieldType type;
    const char* label;
    int size;
    int precision;
    int member;
    // Bits of FieldRole; kOwnMember (no bit) means the field is attached only through its own
    // member.
    unsigned roles = kOwnMember;
    bool required = false;
    // Copied to TField::Calculated; every field marked here is filled by one of the calc handlers
    // below.
    bool calculated = false;
    const char* format = nullptr;
};

// AttachFields pairs defs[i] with fields[i], so a field vector and the table passed with it must
// come from the same MakeFields call. WSamples_Kzap and WSamples_sqrKfg have no member of their
// own: they are only ever attached, hidden, as inputs of the calculated factors.
const FieldDef kMainFields[] = {
    {"RecNo", TFieldType::Integer, "№ п/п", 0, 0, selectRecNo, kOwnMember, false, true},
    {"AOEnergoName", TFieldType::String, "АО энерго", 50, 0, selectAOEnergo, kOwnMember, true},
    {"PESName", TFieldType::String, "Электрические сети", 50, 0, selectPesName, kOwnMember, true},
    {"RESName", TFieldType::String, "Район эл. сетей", 50, 0, selectRESName, kOwnMember, true},
    {"CenterName", TFieldType::String, "Центр питания", 50, 0, selectCenterName, kOwnMember, true},
    {"SectionName", TFieldType::String, "Секция", 8, 0, selectSectionName},
    {"FiderName", TFieldType::String, "Наименование фидера", 32, 0, selectFiderName, kOwnMember, true},
    {"Unom", TFieldType::Decimal, "Uном, кВ", 2, 9, selectUnom, kShapeInput | kCurrentInput, true},
    {"GUID", TFieldType::Integer, "Идентификатор фидера", 0, 0, selectGUID, kAlwaysAttached, true},
    {"Dkor", TFieldType::DateTime, "Дата корректировки", 0, 0, selectDkor},
    {"Rc", TFieldType::Decimal, "Активное сопротивление системы", 2, 9, selectRc},
    {"Xc", TFieldType::Decimal, "Реактивное сопротивление системы", 2, 9, selectXc},
    {"WSamples_Wa", TFieldType::Decimal, "Wa, тыс кВтч", 3, 9, selectWSamplesWa, kShapeInput, false, false, "0.000"},
    {"WSamples_Wr", TFieldType::Decimal, "Wр, тыс кварч", 3, 9, selectWSamplesWr, kShapeInput},
    {"WSamples_T", TFieldType::Decimal, "Т, часов", 3, 0, selectWSamplesT, kShapeInput},
    {"WSamples_U", TFieldType::Decimal, "U, кВ", 3, 9, selectWSamplesU, kShapeInput},
    {"WSamples_Imax", TFieldType::Decimal, "Imax, А", 2, 9, selectWSamplesImax, kShapeInput},
    {"WSamples_Kzap", TFieldType::Decimal, "", 0, 9, -1, kShapeInput},
    {"WSamples_sqrKfg", TFieldType::Decimal, "", 0, 9, -1, kShapeInput},
    {"WSamples_KzapCalc", TFieldType::Float, "kз, о.е.", 0, 0, selectWSamplesKzap, kOwnMember, false, true, "0.000"},
    {"WSamples_sqrKfgCalc", TFieldType::Float, "kфг*kфг, о.е.", 0, 0, selectWSamplesSqrKfg, kOwnMember, false, true, "0.000"},
    {"PSamples_Uby", TFieldType::Decimal, "U, кВ", 3, 9, selectPSamplesUby, kCurrentInput},
    {"PSamples_Pgy", TFieldType::Decimal, "Pг.у., кВт", 3, 9, selectPSamplesPgy, kCurrentInput},
    {"PSamples_Qgy", TFieldType::Decimal, "Qг.у., квар", 3, 9, selectPSamplesQgy, kCurrentInput},
    {"PSamples_Wa", TFieldType::Decimal, "Wa, тыс. кВтч", 3, 9, selectPSamplesWa},
    {"PSamples_Igy", TFieldType::Float, "Iг.у., А", 0, 0, selectPSamplesIgy, kOwnMember, false, true, "0.000"},
};

// OwnerTP has no member: it is attached and shown only when Snom, TypeTR and AddStr are all
// chosen. Those three are never shown themselves.
const FieldDef kMainFields038[] = {
    {"RecNo", TFieldType::Integer, "№ п/п", 0, 0, select038RecNo, kOwnMember, false, true},
    {"AOEnergoName", TFieldType::String, "АО энерго", 50, 0, select038AOEnergo},
    {"PESName", TFieldType::String, "Электрические сети", 50, 0, select038PesName},
    {"RESName", TFieldType::String, "Район эл. сетей", 50, 0, select038RESName},
    {"CenterName", TFieldType::String, "Центр питания", 50, 0, select038CenterName},
    {"SectionName", TFieldType::String, "Секция", 8, 0, select038SectionName},
    {"FiderName", TFieldType::String, "Наименование фидера", 32, 0, select038FiderName},
    {"OwnerName", TFieldType::String, "Наименование ТП", 48, 0, select038OwnerName},
    {"OwnerGUID", TFieldType::Integer, "Идентификатор ТП", 0, 0, select038OwnerGUID},
    {"OwnerFiderGUID", TFieldType::Integer, "Идентификатор фидера", 0, 0, select038OwnerFiderGUID},
    {"OwnerTP", TFieldType::String, "Тип трансформатора", 30, 0, -1, kTransformerText, false, true},
    {"LineName", TFieldType::String, "Наименование линии", 32, 0, select038LineName},
    {"GUID", TFieldType::Integer, "Идентификатор линии", 0, 0, select038GUID, kAlwaysAttached},
    {"TypeLoad", TFieldType::SmallInt, "Тип нагрузки", 0, 0, select038TypeLoad},
    {"Dkor", TFieldType::DateTime, "Дата корректировки", 0, 0, select038Dkor},
    {"Snom", TFieldType::Decimal, "", 2, 9, select038TPSnom, kNeverShown},
    {"TypeTR", TFieldType::String, "", 8, 0, select038TPType, kNeverShown},
    {"AddStr", TFieldType::String, "", 8, 0, select038TPAddStr, kNeverShown},
    {"Unom", TFieldType::Decimal, "Uном, кВ", 2, 9, select038LineUnom},
};

// These fields have no member and are attached once by the constructor; no before-open handler is
// hooked to MainsDataSet.
const FieldDef kMainsFields[] = {
    {"Ident", TFieldType::Integer, "Идентификатор", 0, 0, -1, kOwnMember, true},
    {"Name", TFieldType::String, "Наименование", 50, 0, -1, kOwnMember, true},
    {"MainsDate", TFieldType::DateTime, "Дата", 0, 0, -1, kOwnMember, true},
};

template <size_t N>
std::vector<std::unique_ptr<TField>> MakeFields(const FieldDef (&defs)[N])
{
    std::vector<std::unique_ptr<TField>> fields;
    for (const FieldDef& def : defs) {
        auto field = std::make_unique<TField>(QString::fromUtf8(def.name), def.type, def.size, def.precision);
        field->DisplayLabel = QString::fromUtf8(def.label);
        field->Required = def.required;
        field->Calculated = def.calculated;
        // A display format is set only where the table gives one.
        if (def.format)
            field->DisplayFormat = QString::fromLatin1(def.format);
        fields.push_back(std::move(field));
    }
    return fields;
}

// The search is linear and ignores case; it returns nullptr when no field has the name, while the
// constructor dereferences its result for names taken from the tables.
TField* FindIn(const std::vector<std::unique_ptr<TField>>& fields, const QString& name)
{
    for (const auto& field : fields)
        if (field->FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

// Attaches the fields of `defs` whose member is in the set, or whose roles `needs` asks for, and
// detaches the others; a field is visible when its own member (or its transformer text) brought it.
template <typename Member, size_t N>
void AttachFields(TClientDataSet& dataSet, const std::vector<std::unique_ptr<TField>>& fields,
                  const FieldDef (&defs)[N], TMemberSet<Member> tag, unsigned needs)
{
    // Every field is detached first, so a field chosen for the previous open does not stay
    // attached.
    for (const auto& field : fields)
        field->SetDataSet(nullptr);
    for (size_t i = 0; i < N; ++i) {
        const FieldDef& def = defs[i];
        // Example: with only selectWSamplesKzap in the tag and needs = kShapeInput,
        // WSamples_KzapCalc is own and shown. WSamples_Wa, Unom and WSamples_Kzap are attached
        // hidden as shape inputs. GUID is attached but hidden, since selectGUID is absent.
        // PSamples_Pgy stays detached.
        const bool own = (def.member >= 0 && tag.contains(Member(def.member))) || (def.roles & needs & kTransformerText);
        if (!own && !(def.roles & needs) && !(def.roles & kAlwaysAttached))
            continue;
        fields[i]->SetDataSet(&dataSet);
        fields[i]->Visible = own && !(def.roles & kNeverShown);
    }
}

// A value of a row as a real, the not-set real for null.
double RealOf(const TField* field)
{
    // A missing field, a detached field and a null value all give kNotSet, so callers test only
    // IsNotSet.
    return field && field->DataSet() && !field->IsNull() ? field->AsFloat() : kNotSet;
}

bool Attached(const TField* field) { return field && field->DataSet(); }

} // namespace

// 0 when there is no active data set or it has no Unom field; otherwise the Unom of its current
// record.
double TdbWInfoCH::Unom() const
{
    if (!FDataset || !FDataset->Active())
        return 0;
    const TField* unom = FDataset->FindField(QStringLiteral("Unom"));
    return unom ? unom->AsFloat() : 0;
}

TFeederListDataSets::TFeederListDataSets(DbConnection& connection)
    : dbWLoadCHInfo(&MainDataSet),
      mainFields_(MakeFields(kMainFields)),
      mainFields038_(MakeFields(kMainFields038)),
      mainsFields_(MakeFields(kMainsFields))
{
    // All three data sets share the one connection.
    for (TClientDataSet* dataSet : {&MainDataSet, &MainDataSet038, &MainsDataSet})
        dataSet->SetConnection(&connection);
    MainDataSet.BeforeOpen = [this](TClientDataSet& ds) { MainDataSetInternalDataSetBeforeOpen(ds); };
    MainDataSet.OnCalcFields = [this](TClientDataSet& ds) { MainDataSetCalcFields(ds); };
    MainDataSet038.BeforeOpen = [this](TClientDataSet& ds) { MainDataSet038BeforeOpen(ds); };
    MainDataSet038.OnCalcFields = [this](TClientDataSet& ds) { MainDataSet038CalcFields(ds); };
    // These three fields share one text handler for their marker values.
    for (const char* name : {"WSamples_Wa", "PSamples_Pgy", "PSamples_Igy"})
        MainField(QLatin1String(name))->OnGetText = [this](TField& f, QString& t) { MainDataSetWSamples_WaGetText(f, t); };
    MainField038(QStringLiteral("TypeLoad"))->OnGetText = [this](TField& f, QString& t) {
        MainDataSet038TypeLoadGetText(f, t);
    };
    // The mains fields stay attached; the other two sets attach theirs in their before-open
    // handlers.
    for (const auto& field : mainsFields_)
        field->SetDataSet(&MainsDataSet);

    MainQuery.reset(TMOXQuery::CreateForDataSet(MainDataSet));
    MainQuery038.reset(TMOXQuery::CreateForDataSet(MainDataSet038));
    MainsQuery.reset(TMOXQuery::CreateForDataSet(MainsDataSet));
}

TFeederListDataSets::~TFeederListDataSets()
{
    // The wrappers go first and leave the data sets, which are members of this object, alone.
    for (std::unique_ptr<TMOXQuery>* query : {&MainQuery, &MainQuery038, &MainsQuery})
        if (*query) {
            (*query)->ClearDataSet();
            query->reset();
        }
    // Closed before their fields are detached.
    for (TClientDataSet* dataSet : {&MainDataSet, &MainDataSet038, &MainsDataSet})
        dataSet->Close();
    for (auto* fields : {&mainFields_, &mainFields038_, &mainsFields_})
        for (const auto& field : *fields)
            field->SetDataSet(nullptr);
}

TField* TFeederListDataSets::MainField(const QString& name) const { return FindIn(mainFields_, name); }

TField* TFeederListDataSets::MainField038(const QString& name) const { return FindIn(mainFields038_, name); }

void TFeederListDataSets::MainDataSetInternalDataSetBeforeOpen(TClientDataSet& dataSet)
{
    // The fields a calculated field is computed from come along, hidden unless chosen themselves.
    const TMainSQLFields tag = TMainSQLFields::fromBits(quint32(dataSet.Tag));
    // Shape inputs come along for either calculated factor, current inputs for the calculated
    // current.
    unsigned needs = 0;
    if (tag.contains(selectWSamplesKzap) || tag.contains(selectWSamplesSqrKfg))
        needs |= kShapeInput;
    if (tag.contains(selectPSamplesIgy))
        needs |= kCurrentInput;
    AttachFields(dataSet, mainFields_, kMainFields, tag, needs);
}

void TFeederListDataSets::MainDataSet038BeforeOpen(TClientDataSet& dataSet)
{
    // The transformer's type, power and parameter are shown only through OwnerTP.
    const TMainSQLFields038 tag = TMainSQLFields038::fromBits(quint32(dataSet.Tag));
    // The caption needs all three parts; with fewer, OwnerTP stays detached and the chosen parts
    // stay hidden because of kNeverShown.
    const bool transformer =
        tag.contains(select038TPType) && tag.contains(select038TPSnom) && tag.contains(select038TPAddStr);
    AttachFields(dataSet, mainFields038_, kMainFields038, tag, transformer ? kTransformerText : 0u);
}

void TFeederListDataSets::MainDataSetWSamples_WaGetText(TField& field, QString& text)
{
    // A null value shows as empty text.
    if (field.IsNull()) {
        text.clear();
        return;
    }
    const double value = field.AsFloat();
    // The marker values -1 and -2 get fixed captions; any other value, negative ones included, is
    // formatted with the 0.000 pattern.
    if (SameValue(value, -1))
        text = QStringLiteral("По заданным нагрузкам");
    else if (SameValue(value, -2))
        text = QStringLiteral("По текущим нагрузкам");
    else
        text = FormatNumber(value, QStringLiteral("0.000"));
}

void TFeederListDataSets::MainDataSet038TypeLoadGetText(TField& field, QString& text)
{
    text.clear();
    if (field.IsNull())
        return;
    // The text stays empty when the code matches no load type in the reference.
    if (const ReferencesUnit::TTypeLoad* load = ReferencesUnit::TypeLoads().FindTypeLoad(field.AsInteger()))
        text = load->Name;
}

void TFeederListDataSets::MainDataSetCalcFields(TClientDataSet& dataSet)
{
    const auto field = [&](const char* name) { return dataSet.FindField(QLatin1String(name)); };
    // Row numbers are filled only when RecNo is attached and is the calculated field from the
    // tables.
    if (TField* recNo = field("RecNo"); Attached(recNo) && recNo->Calculated)
        recNo->SetValue(dataSet.RecNo());

    TField* kzapCalc = field("WSamples_KzapCalc");
    TField* sqrKfgCalc = field("WSamples_sqrKfgCalc");
    if (Attached(kzapCalc) || Attached(sqrKfgCalc)) {
        TdbWInfoCH& info = dbWLoadCHInfo;
        // Pointed at this data set so that TdbWInfoCH::Unom reads the Unom of the row being
        // computed; Clear runs for each row before that row's values are set.
        info.FDataset = &dataSet;
        info.Clear();
        const double sqrKfg = RealOf(field("WSamples_sqrKfg"));
        const double kzap = RealOf(field("WSamples_Kzap"));
        const double wa = RealOf(field("WSamples_Wa"));
        const double wr = RealOf(field("WSamples_Wr"));
        const double u = RealOf(field("WSamples_U"));
        const double imax = RealOf(field("WSamples_Imax"));
        // Sources in order of preference: a stored sqrKfg, else a stored Kzap, else the sample's
        // Wa, Wr, U and Imax, with T when present. A negative Wa, such as the -1 and -2 markers,
        // leaves all inputs unset.
        if (!IsNotSet(sqrKfg)) {
            info.SetsqrKfg(sqrKfg);
        } else if (!IsNotSet(kzap)) {
            info.SetKzap(kzap);
        } else if (!IsNotSet(wa) && wa >= 0 && !IsNotSet(wr) && !IsNotSet(u) && !IsNotSet(imax)) {
            // The current sample's period is passed along with the sampled values.
            info.SetSamplePeriodInfo(&CurrentSample().SamplePeriodInfo());
            info.SetWa(wa);
            info.SetWr(wr);
            if (const double t = RealOf(field("WSamples_T")); !IsNotSet(t))
                info.SetT(t);
            info.SetU(u);
            info.SetImax(imax);
        }
        if (Attached(kzapCalc)) {
            const double value = info.Kzap();
            // The fill factor is written only when info yields a value; sqrKfg below is written
            // whatever it is.
            if (!IsNotSet(value))
                kzapCalc->SetValue(value);
        }
        if (Attached(sqrKfgCalc))
            sqrKfgCalc->SetValue(info.sqrKfg());
    }

    TField* igy = field("PSamples_Igy");
    if (Attached(igy)) {
        const double pgy = RealOf(field("PSamples_Pgy"));
        const double qgy = RealOf(field("PSamples_Qgy"));
        // Without both powers the current is left unset.
        if (!IsNotSet(pgy) && !IsNotSet(qgy)) {
            double u = RealOf(field("PSamples_Uby"));
            // A missing or near-zero measured voltage falls back to InitMOX's GetUcp for the row's
            // Unom.
            if (IsNotSet(u) || u < 1e-12)
                u = InitMOX().GetUcp(RealOf(field("Unom")));
            // The current is written only for a positive voltage. Example: P = 300, Q = 400 and U
            // = 10 give sqrt(250000 / 3) / 10 ≈ 28.87.
            if (u > 1e-12)
                igy->SetValue(std::sqrt((qgy * qgy + pgy * pgy) / 3) / u);
        }
    }
}

void TFeederListDataSets::MainDataSet038CalcFields(TClientDataSet& dataSet)
{
    if (TField* recNo = dataSet.FindField(QStringLiteral("RecNo")); Attached(recNo) && recNo->Calculated)
        recNo->SetValue(dataSet.RecNo());
    TField* ownerTP = dataSet.FindField(QStringLiteral("OwnerTP"));
    TField* type = dataSet.FindField(QStringLiteral("TypeTR"));
    TField* power = dataSet.FindField(QStringLiteral("Snom"));
    TField* addStr = dataSet.FindField(QStringLiteral("AddStr"));
    // OwnerTP is attached only when all three transformer fields are chosen, as
    // MainDataSet038BeforeOpen decides.
    if (!Attached(ownerTP))
        return;
    // Visibility is set again on each row from whether the three parts are attached.
    ownerTP->Visible = Attached(type) && Attached(power) && Attached(addStr);
    // Example: type A, power 400 and AddStr /10 give A–400/10. The parts are joined by their shown
    // text, with an en dash after the type.
    if (ownerTP->Visible)
        ownerTP->SetValue(type->Text() + QStringLiteral("–") + power->Text() + addStr->Text());
}

