/*
 * Builds the fields of three client data sets (MainDataSet, MainDataSet038, MainsDataSet), decides
 * before each opening which of them a set carries, and fills the calculated ones row by row. Each
 * field table is turned into owned TField objects once, in the constructor. The fields are then
 * attached to and detached from the sets, so they outlive every opening. Before MainDataSet or
 * MainDataSet038 opens, the bits in its Tag pick the shown fields plus the hidden inputs a
 * calculated field needs. OnCalcFields then fills the row number, the load-shape factors (through
 * dbWLoadCHInfo), the current and the transformer text.
 */
#include "database/FeederListDataSets.h"

#include "common/Value.h"
#include "database/InitMOX.h"
#include "references/ReferencesUnit.h"

#include <cmath>

namespace {

// A field of a shared data set: name, type, caption, size, digits and the member of the column set
// that selects it (-1: none of its own).
struct FieldDef {
    const char* name;
    TFieldType type;
    const char* label;
    int size;
    int precision;
    // The index of a column in TMainSQLFields for kMainFields and in TMainSQLFields038 for
    // kMainFields038. It is tested against the opening set's Tag.
    int member;
    bool required = false;
    bool calculated = false;
    // Null leaves the field's own display format as it is.
    const char* format = nullptr;
};

// WSamples_Kzap and WSamples_sqrKfg have no member, so they are never shown. They are attached
// only as inputs, when one of the *Calc fields is selected.
const FieldDef kMainFields[] = {
    {"RecNo", TFieldType::Integer, "№ п/п", 0, 0, selectRecNo, false, true},
    {"AOEnergoName", TFieldType::String, "АО энерго", 50, 0, selectAOEnergo, true},
    {"PESName", TFieldType::String, "Электрические сети", 50, 0, selectPesName, true},
    {"RESName", TFieldType::String, "Район эл. сетей", 50, 0, selectRESName, true},
    {"CenterName", TFieldType::String, "Центр питания", 50, 0, selectCenterName, true},
    {"SectionName", TFieldType::String, "Секция", 8, 0, selectSectionName},
    {"FiderName", TFieldType::String, "Наименование фидера", 32, 0, selectFiderName, true},
    {"Unom", TFieldType::Decimal, "Uном, кВ", 2, 9, selectUnom, true},
    {"GUID", TFieldType::Integer, "Идентификатор фидера", 0, 0, selectGUID, true},
    {"Dkor", TFieldType::DateTime, "Дата корректировки", 0, 0, selectDkor},
    {"Rc", TFieldType::Decimal, "Активное сопротивление системы", 2, 9, selectRc},
    {"Xc", TFieldType::Decimal, "Реактивное сопротивление системы", 2, 9, selectXc},
    {"WSamples_Wa", TFieldType::Decimal, "Wa, тыс кВтч", 3, 9, selectWSamplesWa, false, false, "0.000"},
    {"WSamples_Wr", TFieldType::Decimal, "Wр, тыс кварч", 3, 9, selectWSamplesWr},
    {"WSamples_T", TFieldType::Decimal, "Т, часов", 3, 0, selectWSamplesT},
    {"WSamples_U", TFieldType::Decimal, "U, кВ", 3, 9, selectWSamplesU},
    {"WSamples_Imax", TFieldType::Decimal, "Imax, А", 2, 9, selectWSamplesImax},
    {"WSamples_Kzap", TFieldType::Decimal, "", 0, 9, -1},
    {"WSamples_sqrKfg", TFieldType::Decimal, "", 0, 9, -1},
    {"WSamples_KzapCalc", TFieldType::Float, "kз, о.е.", 0, 0, selectWSamplesKzap, false, true, "0.000"},
    {"WSamples_sqrKfgCalc", TFieldType::Float, "kфг*kфг, о.е.", 0, 0, selectWSamplesSqrKfg, false, true, "0.000"},
    {"PSamples_Uby", TFieldType::Decimal, "U, кВ", 3, 9, selectPSamplesUby},
    {"PSamples_Pgy", TFieldType::Decimal, "Pг.у., кВт", 3, 9, selectPSamplesPgy},
    {"PSamples_Qgy", TFieldType::Decimal, "Qг.у., квар", 3, 9, selectPSamplesQgy},
    {"PSamples_Wa", TFieldType::Decimal, "Wa, тыс. кВтч", 3, 9, selectPSamplesWa},
    {"PSamples_Igy", TFieldType::Float, "Iг.у., А", 0, 0, selectPSamplesIgy, false, true, "0.000"},
};

// OwnerTP has no member of its own and is attached only when all three transformer members are
// selected. TypeTR, Snom and AddStr carry no caption because they stay hidden.
const FieldDef kMainFields038[] = {
    {"RecNo", TFieldType::Integer, "№ п/п", 0, 0, select038RecNo, false, true},
    {"AOEnergoName", TFieldType::String, "АО энерго", 50, 0, select038AOEnergo},
    {"PESName", TFieldType::String, "Электрические сети", 50, 0, select038PesName},
    {"RESName", TFieldType::String, "Район эл. сетей", 50, 0, select038RESName},
    {"CenterName", TFieldType::String, "Центр питания", 50, 0, select038CenterName},
    {"SectionName", TFieldType::String, "Секция", 8, 0, select038SectionName},
    {"FiderName", TFieldType::String, "Наименование фидера", 32, 0, select038FiderName},
    {"OwnerName", TFieldType::String, "Наименование ТП", 48, 0, select038OwnerName},
    {"OwnerGUID", TFieldType::Integer, "Идентификатор ТП", 0, 0, select038OwnerGUID},
    {"OwnerFiderGUID", TFieldType::Integer, "Идентификатор фидера", 0, 0, select038OwnerFiderGUID},
    {"OwnerTP", TFieldType::String, "Тип трансформатора", 30, 0, -1, false, true},
    {"LineName", TFieldType::String, "Наименование линии", 32, 0, select038LineName},
    {"GUID", TFieldType::Integer, "Идентификатор линии", 0, 0, select038GUID},
    {"TypeLoad", TFieldType::SmallInt, "Тип нагрузки", 0, 0, select038TypeLoad},
    {"Dkor", TFieldType::DateTime, "Дата корректировки", 0, 0, select038Dkor},
    {"Snom", TFieldType::Decimal, "", 2, 9, select038TPSnom},
    {"TypeTR", TFieldType::String, "", 8, 0, select038TPType},
    {"AddStr", TFieldType::String, "", 8, 0, select038TPAddStr},
    {"Unom", TFieldType::Decimal, "Uном, кВ", 2, 9, select038LineUnom},
};

// These fields have no member: the constructor attaches all of them to MainsDataSet for good.
const FieldDef kMainsFields[] = {
    {"Ident", TFieldType::Integer, "Идентификатор", 0, 0, -1, true},
    {"Name", TFieldType::String, "Наименование", 50, 0, -1, true},
    {"MainsDate", TFieldType::DateTime, "Дата", 0, 0, -1, true},
};

// Makes one field per table row, in table order. Names and captions are read as UTF-8, and the
// format as Latin-1.
template <size_t N>
std::vector<std::unique_ptr<TField>> MakeFields(const FieldDef (&defs)[N])
{
    std::vector<std::unique_ptr<TField>> fields;
    for (const FieldDef& def : defs) {
        auto field = std::make_unique<TField>(QString::fromUtf8(def.name), def.type, def.size, def.precision);
        field->DisplayLabel = QString::fromUtf8(def.label);
        field->Required = def.required;
        field->Calculated = def.calculated;
        if (def.format)
            field->DisplayFormat = QString::fromLatin1(def.format);
        fields.push_back(std::move(field));
    }
    return fields;
}

// Matches names without regard to case and returns the first match, or null when no field has that
// name.
TField* FindIn(const std::vector<std::unique_ptr<TField>>& fields, const QString& name)
{
    for (const auto& field : fields)
        if (field->FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

// Attaches the fields that `wanted` names (in their own order), each visible as `visible` says, and
// detaches the others.
template <typename Wanted, typename Visible>
void AttachFields(TClientDataSet& dataSet, const std::vector<std::unique_ptr<TField>>& fields, Wanted wanted,
                  Visible visible)
{
    // Every field is detached first, so a field wanted at the last opening but not now does not
    // stay on the set.
    for (const auto& field : fields)
        field->SetDataSet(nullptr);
    for (const auto& field : fields) {
        if (!wanted(*field))
            continue;
        field->SetDataSet(&dataSet);
        // Visible is set only on attached fields; detached ones keep whatever value they had.
        field->Visible = visible(*field);
    }
}

// A value of a row as a real, the not-set real for null.
double RealOf(const TField* field)
{
    // Null pointer, detached field and null value all come out as kNotSet, so callers test a
    // single marker.
    return field && field->DataSet() && !field->IsNull() ? field->AsFloat() : kNotSet;
}

bool Attached(const TField* field) { return field && field->DataSet(); }

} // namespace

// Reads Unom of the current row; it is 0 when there is no data set, the set is closed, or it has
// no Unom field.
double TdbWInfoCH::Unom() const
{
    if (!FDataset || !FDataset->Active())
        return 0;
    const TField* unom = FDataset->FindField(QStringLiteral("Unom"));
    return unom ? unom->AsFloat() : 0;
}

TFeederListDataSets::TFeederListDataSets()
    : dbWLoadCHInfo(&MainDataSet),
      mainFields_(MakeFields(kMainFields)),
      mainFields038_(MakeFields(kMainFields038)),
      mainsFields_(MakeFields(kMainsFields))
{
    MainDataSet.BeforeOpen = [this](TClientDataSet& ds) { MainDataSetInternalDataSetBeforeOpen(ds); };
    MainDataSet.OnCalcFields = [this](TClientDataSet& ds) { MainDataSetCalcFields(ds); };
    MainDataSet038.BeforeOpen = [this](TClientDataSet& ds) { MainDataSet038BeforeOpen(ds); };
    MainDataSet038.OnCalcFields = [this](TClientDataSet& ds) { MainDataSet038CalcFields(ds); };
    // These three fields share one text handler, which shows the values -1 and -2 as words instead
    // of numbers.
    for (const char* name : {"WSamples_Wa", "PSamples_Pgy", "PSamples_Igy"})
        MainField(QLatin1String(name))->OnGetText = [this](TField& f, QString& t) { MainDataSetWSamples_WaGetText(f, t); };
    MainField038(QStringLiteral("TypeLoad"))->OnGetText = [this](TField& f, QString& t) {
        MainDataSet038TypeLoadGetText(f, t);
    };
    // MainsDataSet has no BeforeOpen handler, so its fields are attached here once and never
    // chosen again.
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
    for (TClientDataSet* dataSet : {&MainDataSet, &MainDataSet038, &MainsDataSet})
        dataSet->Close();
    // Fields are detached only after the sets are closed, so no field is left pointing at a set.
    for (auto* fields : {&mainFields_, &mainFields038_, &mainsFields_})
        for (const auto& field : *fields)
            field->SetDataSet(nullptr);
}

TField* TFeederListDataSets::MainField(const QString& name) const { return FindIn(mainFields_, name); }

TField* TFeederListDataSets::MainField038(const QString& name) const { return FindIn(mainFields038_, name); }

void TFeederListDataSets::MainDataSetInternalDataSetBeforeOpen(TClientDataSet& dataSet)
{
    // The Tag holds the bits of the selected columns. Example: only selectPSamplesIgy gives
    // shapeFactors false and current true. The set then gets PSamples_Igy (shown) plus Unom,
    // PSamples_Uby, Pgy, Qgy and GUID (hidden unless they are selected themselves).
    const TMainSQLFields tag = TMainSQLFields::fromBits(quint32(dataSet.Tag));
    const bool shapeFactors = tag.contains(selectWSamplesKzap) || tag.contains(selectWSamplesSqrKfg);
    const bool current = tag.contains(selectPSamplesIgy);
    // The fields a calculated field is computed from come along as inputs.
    const auto input = [&](const TField& field) {
        const QString& n = field.FieldName;
        if (n == QLatin1String("Unom"))
            return shapeFactors || current;
        if (n == QLatin1String("WSamples_Wa") || n == QLatin1String("WSamples_Wr") || n == QLatin1String("WSamples_T") ||
            n == QLatin1String("WSamples_U") || n == QLatin1String("WSamples_Imax") ||
            n == QLatin1String("WSamples_Kzap") || n == QLatin1String("WSamples_sqrKfg"))
            return shapeFactors;
        if (n == QLatin1String("PSamples_Uby") || n == QLatin1String("PSamples_Pgy") || n == QLatin1String("PSamples_Qgy"))
            return current;
        // GUID is attached on every opening and is hidden unless selectGUID is in the Tag.
        return n == QLatin1String("GUID");
    };
    const auto own = [&](const TField& field) {
        for (const FieldDef& def : kMainFields)
            if (field.FieldName == QLatin1String(def.name))
                return def.member >= 0 && tag.contains(TMainSQLField(def.member));
        return false;
    };
    // Wanted fields are the selected ones plus their inputs; only the selected ones are visible.
    AttachFields(dataSet, mainFields_, [&](const TField& f) { return own(f) || input(f); }, own);
}

void TFeederListDataSets::MainDataSet038BeforeOpen(TClientDataSet& dataSet)
{
    const TMainSQLFields038 tag = TMainSQLFields038::fromBits(quint32(dataSet.Tag));
    // OwnerTP needs all three parts; with any one of them missing it is not attached.
    const bool transformer =
        tag.contains(select038TPType) && tag.contains(select038TPSnom) && tag.contains(select038TPAddStr);
    const auto own = [&](const TField& field) {
        if (field.FieldName == QLatin1String("OwnerTP"))
            return transformer;
        for (const FieldDef& def : kMainFields038)
            if (field.FieldName == QLatin1String(def.name))
                return def.member >= 0 && tag.contains(TMainSQLField038(def.member));
        return false;
    };
    const auto wanted = [&](const TField& field) { return own(field) || field.FieldName == QLatin1String("GUID"); };
    // The transformer's type, power and parameter are shown only through OwnerTP.
    const auto visible = [&](const TField& field) {
        const QString& n = field.FieldName;
        // These are hidden even when the Tag selects them.
        if (n == QLatin1String("TypeTR") || n == QLatin1String("Snom") || n == QLatin1String("AddStr"))
            return false;
        return own(field);
    };
    AttachFields(dataSet, mainFields038_, wanted, visible);
}

// A null value gives empty text. Values that SameValue finds equal to -1 or -2 are shown as the
// two fixed phrases. Any other value is shown with three decimals, e.g. 12.3456 as 12.346 under
// the "0.000" format.
void TFeederListDataSets::MainDataSetWSamples_WaGetText(TField& field, QString& text)
{
    if (field.IsNull()) {
        text.clear();
        return;
    }
    const double value = field.AsFloat();
    if (SameValue(value, -1))
        text = QStringLiteral("По заданным нагрузкам");
    else if (SameValue(value, -2))
        text = QStringLiteral("По текущим нагрузкам");
    else
        text = FormatNumber(value, QStringLiteral("0.000"));
}

// Looks the integer value up by Ident in the TypeLoads reference list, item by item, and takes the
// first match. An unknown value leaves the text empty.
void TFeederListDataSets::MainDataSet038TypeLoadGetText(TField& field, QString& text)
{
    text.clear();
    if (field.IsNull())
        return;
    const ReferencesUnit::TTypeLoads& loads = ReferencesUnit::TypeLoads();
    for (int i = 0; i < loads.Count(); ++i)
        if (loads.Items(i).Ident == field.AsInteger()) {
            text = loads.Items(i).Name;
            return;
        }
}

void TFeederListDataSets::MainDataSetCalcFields(TClientDataSet& dataSet)
{
    const auto field = [&](const char* name) { return dataSet.FindField(QLatin1String(name)); };
    // RecNo is filled only while attached and marked calculated, from the set's current record
    // number.
    if (TField* recNo = field("RecNo"); Attached(recNo) && recNo->Calculated)
        recNo->SetValue(dataSet.RecNo());

    TField* kzapCalc = field("WSamples_KzapCalc");
    TField* sqrKfgCalc = field("WSamples_sqrKfgCalc");
    if (Attached(kzapCalc) || Attached(sqrKfgCalc)) {
        TdbWInfoCH& info = dbWLoadCHInfo;
        info.FDataset = &dataSet;
        // The helper is cleared for every row, so no value of the previous row carries over.
        info.Clear();
        const double sqrKfg = RealOf(field("WSamples_sqrKfg"));
        const double kzap = RealOf(field("WSamples_Kzap"));
        const double wa = RealOf(field("WSamples_Wa"));
        const double wr = RealOf(field("WSamples_Wr"));
        const double u = RealOf(field("WSamples_U"));
        const double imax = RealOf(field("WSamples_Imax"));
        // Sources are tried in order: a stored sqrKfg, then a stored Kzap, and only then the
        // samples.
        if (!IsNotSet(sqrKfg)) {
            info.SetsqrKfg(sqrKfg);
        } else if (!IsNotSet(kzap)) {
            info.SetKzap(kzap);
        } else if (!IsNotSet(wa) && wa >= 0 && !IsNotSet(wr) && !IsNotSet(u) && !IsNotSet(imax)) {
            info.SetSamplePeriodInfo(&CurrentSample().SamplePeriodInfo());
            info.SetWa(wa);
            info.SetWr(wr);
            if (const double t = RealOf(field("WSamples_T")); !IsNotSet(t))
                info.SetT(t);
            info.SetU(u);
            info.SetImax(imax);
        }
        // WSamples_KzapCalc is left untouched when the helper gives kNotSet; WSamples_sqrKfgCalc
        // is written as the helper returns it.
        if (Attached(kzapCalc)) {
            const double value = info.Kzap();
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
        // Igy = sqrt((P² + Q²) / 3) / U. Example: P = 300 and Q = 400 give sqrt(250000 / 3) ≈
        // 288.68, and with U = 10 that is about 28.87.
        if (!IsNotSet(pgy) && !IsNotSet(qgy)) {
            double u = RealOf(field("PSamples_Uby"));
            // A missing or near-zero PSamples_Uby falls back to GetUcp of the row's Unom. If that
            // is not above 1e-12 either, Igy is not written.
            if (IsNotSet(u) || u < 1e-12)
                u = InitMOX().GetUcp(RealOf(field("Unom")));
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
    if (!Attached(ownerTP))
        return;
    // Visibility is worked out again on every calculated row from whether the three parts are
    // attached.
    ownerTP->Visible = Attached(type) && Attached(power) && Attached(addStr);
    if (ownerTP->Visible)
        ownerTP->SetValue(type->Text() + QStringLiteral("–") + power->Text() + addStr->Text());
}
