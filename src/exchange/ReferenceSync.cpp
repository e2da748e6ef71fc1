/*
 * Compares the balance groups, periods, structures and reference books carried by the imported
 * feeders with the target database, lets the user decide, stores the outcome and remaps the keys
 * the schemes hold. CreateCompareTable makes one row per item: a key query per book finds a target
 * row of the same key, a full query one whose values all match. PlanSincrEquipment shows the
 * table, then asks an additional parameter for entries to be added beside a row of their key;
 * StoreSincrEquipment writes every row, records references left without a key and remaps held
 * values. Plan decisions align with table rows by index.
 */
#include "exchange/ReferenceSync.h"

#include "common/DecimalSeparator.h"
#include "exchange/ExchangeInteraction.h"
#include "common/Value.h"
#include "database/DbConnection.h"
#include "database/DbError.h"
#include "exchange/ExchangeTypes.h"
#include "references/RefContainer.h"

#include <optional>
#include <unordered_map>
#include <utility>

using namespace RefClasses;

namespace {

// A statement of the target database with its named parameters.
struct Query {
    // The text uses named placeholders, and each pair binds one of them by name, so the order of
    // the pairs does not matter.
    QString sql;
    std::vector<std::pair<QString, QVariant>> values;
};

// "Ident" of the first row the query yields; -1 when it yields none.
qint32 FirstIdent(DbConnection& connection, const Query& query)
{
    SqlStatement& s = connection.statement(query.sql);
    // Every named value is bound before exec; the statement is finished after the first row is
    // read, so no result stays open between questions.
    for (const auto& [name, value] : query.values)
        s.bind(name, value);
    s.exec();
    // The key is read by the column name "Ident", so every query passed here must select that
    // column, as all the queries in this document do.
    const qint32 ident = s.next() ? IntValue(s.value(QStringLiteral("Ident"))) : -1;
    s.finish();
    return ident;
}

// The additional parameter as the statements compare it: the target's column without blanks around
// it, NULL read as empty (coalesce(trim(...),'')), against the bound text without blanks around it.
QString AddStrParameter(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // Only the blank character is removed, from both ends, as SQL trim does by default: "  A1 "
    // becomes "A1", while a tab is kept.
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

QString Number(double value) { return FloatToText(value); }

// Texts as the target compares them: blanks at the end do not count.
bool SameText(const QString& a, const QString& b)
{
    // Blanks are dropped only at the end: "AC " equals "AC", but " AC" does not, and two all-blank
    // texts are equal.
    qsizetype n = a.size();
    while (n > 0 && a[n - 1] == QLatin1Char(' '))
        --n;
    qsizetype m = b.size();
    while (m > 0 && b[m - 1] == QLatin1Char(' '))
        --m;
    return QStringView(a).left(n) == QStringView(b).left(m);
}

// What the pass needs of each compared book: its kind code, where it lives in the reference
// container, the description of an entry, its additional parameter (none for reactors), and the key
// query (with a given additional parameter) and the full query against the target.
template <class E>
struct Kind;

template <>
struct Kind<TProvod> {
    static constexpr qint32 typeRef = 1;
    static TProvods& Book(TReference& r) { return r.Provods(); }
    static QString Describe(const TProvod& e)
    {
        return e.Marka + QLatin1Char('-') + Number(e.F) + QLatin1Char('(') + Number(e.Unom) + QStringLiteral("кВ)");
    }
    static QString* AddStr(TProvod& e) { return &e.AddStr; }
    // What the key query compares, the additional parameter aside.
    static bool SameKey(const TProvod& a, const TProvod& b)
    {
        // Mirrors what the key query compares, so an entry planned in this pass but not yet stored
        // can be matched against another the way the target would match it.
        return SameText(a.Marka, b.Marka) && a.F == b.F && a.Unom == b.Unom;
    }
    static Query Key(const TProvod& e, const QString& addStr)
    {
        // The parameter compared is the one passed in, not the entry's own, so the same query can
        // test a candidate text a user is about to choose.
        return {QStringLiteral(
                    R"( SELECT t."Ident",t."Marka",t."F",pt."Unom",pt."Name",pt."CableFlags",t."AddStr", t."R0",t."X0",t."B0",t."Idop",t."G0",t."TgDelta" FROM "Provods" t inner JOIN "ProvodTypes" pt on (pt."Ident"=t."ProvodType") where t."Marka"=:p1 AND  t."F"=:p2 AND  pt."Unom"=:p3  AND coalesce(trim(t."AddStr"),'')=:p6 )"),
                {{"p1", e.Marka}, {"p2", e.F}, {"p3", e.Unom}, {"p6", AddStrParameter(addStr)}}};
    }
    static Query Full(const TProvod& e)
    {
        // B0, G0 and TgDelta match a target row that holds NULL in them; every other column must
        // equal the entry's value for the row to be taken as it stands.
        return {QStringLiteral(
                    R"( SELECT t."Ident",t."Marka",t."F",pt."Unom",pt."Name",pt."CableFlags",t."AddStr", t."R0",t."X0",t."B0",t."Idop",t."G0",t."TgDelta" FROM "Provods" t inner JOIN "ProvodTypes" pt on (pt."Ident"=t."ProvodType") where t."Marka"=:p0 AND  t."F"=:p1 AND  pt."Unom"=:p2 AND  pt."Name"=:p3 AND  pt."CableFlags"=:p4 AND (coalesce(trim(t."AddStr"),'')=:p5) AND  t."R0"=:p6 AND  t."X0"=:p7 AND (t."B0" is null or t."B0"=:p8) AND  t."Idop"=:p9 AND (t."G0" is null or t."G0"=:p10) AND (t."TgDelta" is null or t."TgDelta"=:p11))"),
                {{"p0", e.Marka}, {"p1", e.F}, {"p2", e.Unom}, {"p3", e.strName}, {"p4", int(e.CableFlag)},
                 {"p5", AddStrParameter(e.AddStr)}, {"p6", e.R0}, {"p7", e.X0}, {"p8", e.B0}, {"p9", int(e.Idop)},
                 {"p10", e.GO}, {"p11", e.tgDelta}}};
    }
};

// Transformers are described by mark, rated power and voltage.
template <class E>
QString DescribeTransformer(const E& e)
{
    return e.Marka + QLatin1Char('-') + Number(e.Snom) + QLatin1Char('(') + Number(e.Unom) + QStringLiteral("кВ)");
}

// The key of every transformer book: voltage, mark and rated power.
template <class E>
bool SameTransformerKey(const E& a, const E& b)
{
    return a.Unom == b.Unom && SameText(a.Marka, b.Marka) && a.Snom == b.Snom;
}

template <>
struct Kind<TTransform> {
    static constexpr qint32 typeRef = 4;
    static TTransforms& Book(TReference& r) { return r.Transforms(); }
    static QString Describe(const TTransform& e) { return DescribeTransformer(e); }
    static QString* AddStr(TTransform& e) { return &e.AddStr; }
    static bool SameKey(const TTransform& a, const TTransform& b) { return SameTransformerKey(a, b); }
    static Query Key(const TTransform& e, const QString& addStr)
    {
        return {QStringLiteral(
                    R"( Select "Ident","Unom","TypeTR","Snom","AddStr","Uk","Pxx","Pkz","Ixx","UnomB","UnomH","NumberOtp","DeltaUotp" from "Transforms2" where "Unom"=:p0 AND  "TypeTR"=:p1 AND "Snom"=:p2 AND coalesce(trim("AddStr"),'')=:p3)"),
                {{"p0", e.Unom}, {"p1", e.Marka}, {"p2", e.Snom}, {"p3", AddStrParameter(addStr)}}};
    }
    static Query Full(const TTransform& e)
    {
        return {QStringLiteral(
                    R"( Select "Ident","Unom","TypeTR","Snom","AddStr","Uk","Pxx","Pkz","Ixx","UnomB","UnomH","NumberOtp","DeltaUotp" from "Transforms2" where "Unom"=:p0 AND  "TypeTR"=:p1 AND  "Snom"=:p2 AND  "Uk"=:p4 AND  "Pxx"=:p5 AND  "Pkz"=:p6 AND  "Ixx"=:p7 AND  "UnomB"=:p8 AND  "UnomH"=:p9 AND ("NumberOtp" is null or "NumberOtp"=:p10)and("DeltaUotp" is null or "DeltaUotp"=:p11))"),
                {{"p0", e.Unom}, {"p1", e.Marka}, {"p2", e.Snom}, {"p4", e.Ukz}, {"p5", e.Pxx}, {"p6", e.Pkz},
                 {"p7", e.Ixx}, {"p8", e.Uhv}, {"p9", e.Ulv}, {"p10", e.Notv}, {"p11", e.DeltaOtv}}};
    }
};

// The full-query parameters of three-winding transformers and autotransformers from :p4 on.
std::vector<std::pair<QString, QVariant>> ThreeWindingValues(const TThreeWindingFields& e)
{
    // Kind<TTransform3> and Kind<TTransformA> both bind this one list, since their full queries
    // name the same parameters p0 to p21 over the same column names.
    return {{"p0", e.Unom},          {"p1", e.Marka},         {"p2", e.Snom},          {"p3", AddStrParameter(e.AddStr)},
            {"p4", e.UnomB},         {"p5", e.UnomC},         {"p6", e.UnomH},         {"p7", e.Pxx},
            {"p8", e.Ixx},           {"p9", e.PkzBC},         {"p10", e.PkzBH},        {"p11", e.PkzCH},
            {"p12", e.UkBC},         {"p13", e.UkBH},         {"p14", e.UkCH},         {"p15", e.SobmB},
            {"p16", e.SobmC},        {"p17", e.SobmH},        {"p18", int(e.NumberOtpB)}, {"p19", e.DeltaUotpB},
            {"p20", int(e.NumberOtpC)}, {"p21", e.DeltaUotpC}};
}

template <>
struct Kind<TTransform3> {
    static constexpr qint32 typeRef = 6;
    static TTransforms3& Book(TReference& r) { return r.Transforms3(); }
    static QString Describe(const TTransform3& e) { return DescribeTransformer(e); }
    static QString* AddStr(TTransform3& e) { return &e.AddStr; }
    static bool SameKey(const TTransform3& a, const TTransform3& b) { return SameTransformerKey(a, b); }
    static Query Key(const TTransform3& e, const QString& addStr)
    {
        return {QStringLiteral(
                    R"( Select "Ident","Unom","TypeTR","Snom","AddStr","UnomB","UnomC","UnomH","Pxx","Ixx","PkzBC","PkzBH","PkzCH","UkBC","UkBH","UkCH","SobmB","SobmC","SobmH", "NumberOtpB","DeltaUotpB","NumberOtpC","DeltaUotpC" from "Transforms3" where "Unom"=:p0 AND "TypeTR"=:p1 AND "Snom"=:p2 AND coalesce(trim("AddStr"),'')=:p3)"),
                {{"p0", e.Unom}, {"p1", e.Marka}, {"p2", e.Snom}, {"p3", AddStrParameter(addStr)}}};
    }
    static Query Full(const TTransform3& e)
    {
        return {QStringLiteral(
                    R"( Select "Ident","Unom","TypeTR","Snom","AddStr","UnomB","UnomC","UnomH","Pxx","Ixx","PkzBC","PkzBH","PkzCH","UkBC","UkBH","UkCH","SobmB","SobmC","SobmH", "NumberOtpB","DeltaUotpB","NumberOtpC","DeltaUotpC" from "Transforms3" where "Unom"=:p0 AND "TypeTR"=:p1 AND "Snom"=:p2 AND(coalesce(trim("AddStr"),'')=:p3) AND "UnomB"=:p4 AND "UnomC"=:p5 AND "UnomH"=:p6 AND "Pxx"=:p7 AND "Ixx"=:p8 AND"PkzBC"=:p9 AND "PkzBH"=:p10 AND "PkzCH"=:p11 AND"UkBC"=:p12 AND "UkBH"=:p13 AND "UkCH"=:p14 AND("SobmB"is null or  "SobmB"=:p15) AND ("SobmC"is null or "SobmC"=:p16) AND ("SobmH"is null or "SobmH"=:p17) AND("NumberOtpB"is null or "NumberOtpB"=:p18) AND ("DeltaUotpB"is null or "DeltaUotpB"=:p19) AND ("NumberOtpC"is null or "NumberOtpC"=:p20) AND("DeltaUotpC"is null or "DeltaUotpC"=:p21))"),
                ThreeWindingValues(e)};
    }
};

template <>
struct Kind<TTransformSS> {
    static constexpr qint32 typeRef = 5;
    static TTransformsSS& Book(TReference& r) { return r.TransformsSS(); }
    static QString Describe(const TTransformSS& e) { return DescribeTransformer(e); }
    static QString* AddStr(TTransformSS& e) { return &e.AddStr; }
    static bool SameKey(const TTransformSS& a, const TTransformSS& b) { return SameTransformerKey(a, b); }
    static Query Key(const TTransformSS& e, const QString& addStr)
    {
        return {QStringLiteral(
                    R"( Select "Ident","Unom","TypeTR","Snom","AddStr","UkBH","UkHH","Pxx","Pkz","Ixx","UnomB","UnomH1","UnomH2","NumberOtp","DeltaUotp" from "TransformsSS" where "Unom"=:p1 AND "TypeTR"=:p2 AND "Snom"=:p3 AND coalesce(trim("AddStr"),'')=:p4)"),
                {{"p1", e.Unom}, {"p2", e.Marka}, {"p3", e.Snom}, {"p4", AddStrParameter(addStr)}}};
    }
    static Query Full(const TTransformSS& e)
    {
        return {QStringLiteral(
                    R"( Select "Ident","Unom","TypeTR","Snom","AddStr","UkBH","UkHH","Pxx","Pkz","Ixx","UnomB","UnomH1","UnomH2","NumberOtp","DeltaUotp" from "TransformsSS" where "Unom"=:p1 AND "TypeTR"=:p2 AND "Snom"=:p3 AND (coalesce(trim("AddStr"),'')=:p4) AND "UkBH"=:p5 AND "UkHH"=:p6 AND "Pxx"=:p7 AND "Pkz"=:p8 AND "Ixx"=:p9 AND "UnomB"=:p10 AND "UnomH1"=:p11 AND "UnomH2"=:p12 AND ("NumberOtp"is null or "NumberOtp"=:p13) AND ("DeltaUotp"is null or "DeltaUotp"=:p14))"),
                {{"p1", e.Unom}, {"p2", e.Marka}, {"p3", e.Snom}, {"p4", AddStrParameter(e.AddStr)}, {"p5", e.UkBH},
                 {"p6", e.UkHH}, {"p7", e.Pxx}, {"p8", e.Pkz}, {"p9", e.Ixx}, {"p10", e.UnomB}, {"p11", e.UnomH1},
                 {"p12", e.UnomH2}, {"p13", int(e.NumberOtp)}, {"p14", e.DeltaUotp}}};
    }
};

template <>
struct Kind<TTransformA> {
    static constexpr qint32 typeRef = 7;
    static TTransformsA& Book(TReference& r) { return r.TransformsA(); }
    static QString Describe(const TTransformA& e) { return DescribeTransformer(e); }
    static QString* AddStr(TTransformA& e) { return &e.AddStr; }
    static bool SameKey(const TTransformA& a, const TTransformA& b) { return SameTransformerKey(a, b); }
    static Query Key(const TTransformA& e, const QString& addStr)
    {
        return {QStringLiteral(
                    R"( Select "Ident","Unom","TypeTR","Snom", "AddStr","UnomB","UnomC","UnomH","Pxx","Ixx","PkzBC","PkzBH","PkzCH", "UkBC","UkBH","UkCH","SobmB","SobmC","SobmH", "NumberOtpB","DeltaUotpB","NumberOtpC","DeltaUotpC" from "TransformsA" where "Unom"=:p0 AND"TypeTR"=:p1 AND"Snom"=:p2 AND coalesce(trim("AddStr"),'')=:p3)"),
                {{"p0", e.Unom}, {"p1", e.Marka}, {"p2", e.Snom}, {"p3", AddStrParameter(addStr)}}};
    }
    static Query Full(const TTransformA& e)
    {
        return {QStringLiteral(
                    R"( Select "Ident","Unom","TypeTR","Snom", "AddStr","UnomB","UnomC","UnomH","Pxx","Ixx","PkzBC","PkzBH","PkzCH", "UkBC","UkBH","UkCH","SobmB","SobmC","SobmH", "NumberOtpB","DeltaUotpB","NumberOtpC","DeltaUotpC" from "TransformsA" where "Unom"=:p0 AND"TypeTR"=:p1 AND"Snom"=:p2 AND (coalesce(trim("AddStr"),'')=:p3) AND"UnomB"=:p4 AND"UnomC"=:p5 AND"UnomH"=:p6 AND"Pxx"=:p7 AND"Ixx"=:p8 AND "PkzBC"=:p9 AND"PkzBH"=:p10 AND"PkzCH"=:p11 AND "UkBC"=:p12 AND"UkBH"=:p13 AND"UkCH"=:p14 AND ("SobmB"is null or "SobmB"=:p15) AND("SobmC"is null or "SobmC"=:p16) AND("SobmH"is null or "SobmH"=:p17) AND ("NumberOtpB"is null or "NumberOtpB"=:p18) AND("DeltaUotpB"is null or "DeltaUotpB"=:p19) AND ("NumberOtpC"is null or "NumberOtpC"=:p20) AND("DeltaUotpC"is null or "DeltaUotpC"=:p21))"),
                ThreeWindingValues(e)};
    }
};

// Switching devices and reactors are described by mark and voltage.
template <class E>
QString DescribeByVoltage(const E& e)
{
    return e.Marka + QLatin1Char('(') + Number(e.Unom) + QStringLiteral("кВ)");
}

template <>
struct Kind<TSwitchGR> {
    static constexpr qint32 typeRef = 2;
    static TSwitchGRs& Book(TReference& r) { return r.SwitchGRs(); }
    static QString Describe(const TSwitchGR& e) { return DescribeByVoltage(e); }
    static QString* AddStr(TSwitchGR& e) { return &e.AddStr; }
    static bool SameKey(const TSwitchGR& a, const TSwitchGR& b)
    {
        return a.Unom == b.Unom && SameText(a.Marka, b.Marka) && SameText(a.sName, b.sName);
    }
    static Query Key(const TSwitchGR& e, const QString& addStr)
    {
        return {QStringLiteral(
                    R"( Select gr."Ident",gr."Unom",gr."SwitchGType",gr."Marka",gn."Name", gr."AddStr",gr."Inom",gr."Ioff",gr."Id",gr."It",gr."Toff",gr."Ton" from "SwitchGR" gr inner join "SwitchGN" gn on (gn."Ident"=gr."SwitchGType") where gr."Unom"=:p0 AND gr."Marka"=:p1 AND gn."Name"=:p2 AND coalesce(trim(gr."AddStr"),'')=:p3)"),
                {{"p0", e.Unom}, {"p1", e.Marka}, {"p2", e.sName}, {"p3", AddStrParameter(addStr)}}};
    }
    static Query Full(const TSwitchGR& e)
    {
        return {QStringLiteral(
                    R"( Select gr."Ident",gr."Unom",gr."SwitchGType",gr."Marka",gn."Name", "AddStr",gr."Inom",gr."Ioff",gr."Id",gr."It",gr."Toff",gr."Ton" from "SwitchGR" gr inner join "SwitchGN" gn on (gn."Ident"=gr."SwitchGType") where gr."Unom"=:p0 AND gr."Marka"=:p1 AND gn."Name"=:p2 AND (coalesce(trim(gr."AddStr"),'')=:p3) AND (gr."Inom"is null or gr."Inom"=:p4)  AND (gr."Ioff"is null or gr."Ioff"=:p5) AND (gr."Id"is null or gr."Id"=:p6) AND (gr."It"is null or gr."It"=:p7)  AND (gr."Toff"is null or gr."Toff"=:p8) AND (gr."Ton"is null or gr."Ton"=:p9))"),
                {{"p0", e.Unom}, {"p1", e.Marka}, {"p2", e.sName}, {"p3", AddStrParameter(e.AddStr)}, {"p4", e.Inom},
                 {"p5", e.Ioff}, {"p6", e.Id}, {"p7", e.It}, {"p8", e.Toff}, {"p9", e.Ton}}};
    }
};

// A reactor has no additional parameter, and its key and full query are one statement.
template <>
struct Kind<TCurrentLimitReactorsRef> {
    static constexpr qint32 typeRef = 14;
    static TCurrentLimitReactorsRefs& Book(TReference& r) { return r.CurrentLimitReactorsRefs(); }
    static QString Describe(const TCurrentLimitReactorsRef& e) { return DescribeByVoltage(e); }
    // No additional parameter: CompareBook then passes an empty text, and PlanEntry shows a
    // placeholder text whose answer is not kept.
    static QString* AddStr(TCurrentLimitReactorsRef&) { return nullptr; }
    // Never equal, so no planned reactor counts as using another's key; no InUseAs check exists
    // for reactors either.
    static bool SameKey(const TCurrentLimitReactorsRef&, const TCurrentLimitReactorsRef&) { return false; }
    // As the key query is the full query, a reactor row is either missing or the same, never only
    // of the same key.
    static Query Key(const TCurrentLimitReactorsRef& e, const QString&) { return Full(e); }
    static Query Full(const TCurrentLimitReactorsRef& e)
    {
        return {QStringLiteral(
                    R"(Select * from "CurrentLimitReactorsRef" Where  "Marka"=:marka and  "Snom"=:snom and "Unom"=:unom and "Inom"=:inom and  "dP"=:dp and "X"=:x and "isDouble"=:isdouble)"),
                {{"marka", e.Marka}, {"snom", e.Snom}, {"unom", e.Unom}, {"inom", e.Inom}, {"dp", e.Dp}, {"x", e.X},
                 {"isdouble", int(e.IsDouble)}}};
    }
};

// Longer texts are cut to `size` characters; shorter ones are returned unchanged.
QString Cut(const QString& text, int size) { return text.left(size); }

TCompareRow NewRow(qint32 typeRef, const QString& type, qint32 idXML, const QString& name)
{
    TCompareRow row;
    row.TypeRef = typeRef;
    row.Type = Cut(type, kTypeSize);
    row.IDXML = idXML;
    row.Name = Cut(name, kNameSize);
    return row;
}

void SetMissing(TCompareRow& row)
{
    // SyncID -1 with the missing state and the add action makes both planning and storing treat
    // the row as one to insert.
    row.SyncID = -1;
    row.Sync = kSyncMissing;
    row.Sync2 = kActionAdd;
}

void SetSame(TCompareRow& row, qint32 ident)
{
    // A positive SyncID makes planning skip the row and storing take IDBD as the target key
    // without writing anything.
    row.SyncID = 1;
    row.IDBD = ident;
    row.Sync = kSyncSame;
    row.Sync2 = kActionNone;
}

// Balances, periods and structures: present or missing.
void SetFound(TCompareRow& row, qint32 ident)
{
    // FirstIdent gives -1 when no row matched, so any negative value means missing.
    if (ident < 0)
        SetMissing(row);
    else
        SetSame(row, ident);
}

template <class E>
void CompareBook(DbConnection& connection, TCompareTable& table, TReference& reference, const TTypesRefClass& types)
{
    using K = Kind<E>;
    auto& book = K::Book(reference);
    const QString type = types.Find(K::typeRef).Name;
    for (int i = 0; i < book.Count(); ++i) {
        E& entry = *book.At(i);
        TCompareRow row = NewRow(K::typeRef, type, entry.GUID(), K::Describe(entry));
        const QString* addStr = K::AddStr(entry);
        // The key is sought with the entry's own additional parameter, or an empty one for
        // reactors.
        const qint32 sameKey = FirstIdent(connection, K::Key(entry, addStr ? *addStr : QString()));
        if (sameKey < 0) {
            SetMissing(row);
        } else {
            // Same key but different values: IDBD keeps the target row and the action defaults to
            // adding; SyncID is left as the row has it until ChooseSyncAction sets -1 for adding
            // or 0 for updating.
            row.IDBD = sameKey;
            row.Sync = kSyncExists;
            row.Sync2 = kActionAdd;
            // The full query runs only after a key match, so a row is marked the same only when a
            // row of its key exists too.
            if (const qint32 same = FirstIdent(connection, K::Full(entry)); same >= 0)
                SetSame(row, same);
        }
        table.push_back(std::move(row));
    }
}

// The additional parameter each entry carries as the plan stands so far (an entry named by two rows
// keeps what the first row's answer gave it).
using PlannedTexts = std::unordered_map<const TBaseElement*, QString>;

// Plans the entry of a row that is not taken as it stands: asks its additional parameter when it is to
// be added beside a target row of its key, and records it among the entries the pass will store.
template <class E>
void PlanEntry(DbConnection& connection, TALLFiders& all, TCheckAll& check, const TCompareRow& row, TRowDecision& decision,
               TPlannedEntries& planned, PlannedTexts& texts)
{
    using K = Kind<E>;
    auto& book = K::Book(all.Reference);
    // The row's file key locates the entry in the book; when none is found nothing is planned and
    // the decision keeps its defaults.
    E* entry = book.At(book.FindGUID(row.IDXML));
    if (!entry)
        return;
    QString* addStr = K::AddStr(*entry);
    const auto known = texts.find(entry);
    // A text already planned for this entry by an earlier row wins over the entry's own parameter;
    // entries without one start from an empty text.
    QString text = known != texts.end() ? known->second : addStr ? *addStr : QString();
    // Only a row set to be added beside a target row of its key is asked; missing rows and rows
    // chosen for updating keep the text as it stands.
    if (row.SyncID == -1 && row.Sync == kSyncExists) {
        // An entry without an additional parameter is shown a placeholder text, and the edited
        // answer is not kept for it.
        QString asked = addStr ? text : QStringLiteral("добавлен");
        decision.asked = true;
        decision.add = AskAddStr(connection, check, *entry, asked, K::Describe(*entry), planned);
        if (addStr)
            text = asked;
    }
    decision.addStr = text;
    texts[entry] = text;
    // The planned list lets later questions see parameters chosen in this pass before anything is
    // stored, so two entries cannot both be given the same key and text.
    planned.push_back({entry, text});
}

// Stores the entry of a row that is not taken as it stands, as planned; the entry's identifier
// afterwards (-1 when the row names no entry or the entry could not be inserted).
template <class E>
qint32 StoreEntry(DbConnection& connection, TALLFiders& all, const TCompareRow& row, const TRowDecision& decision)
{
    using K = Kind<E>;
    auto& book = K::Book(all.Reference);
    E* entry = book.At(book.FindGUID(row.IDXML));
    if (!entry)
        return -1;
    // Three cases: a row missing from the target gets GUID -1; a row to be added beside a key
    // match gets -1 when the user chose a new parameter, otherwise the target's IDBD, and takes
    // the planned text; any other row gets IDBD.
    if (row.SyncID == -1 && row.Sync != kSyncExists) {
        entry->SetGUID(-1);
    } else if (row.SyncID == -1) {
        // For example, declining the question leaves decision.add false, so the entry takes the
        // existing target row's key instead of being inserted under a new one.
        entry->SetGUID(decision.add ? -1 : row.IDBD);
        if (QString* addStr = K::AddStr(*entry))
            *addStr = decision.addStr;
    } else {
        entry->SetGUID(row.IDBD);
    }
    entry->Edited = true;
    entry->SaveBD(connection, all.ErrList());
    // The entry's GUID after SaveBD is what the remapping will put in place of the file key.
    return entry->GUID();
}

template <class E>
std::optional<bool> InUseAs(DbConnection& connection, const TBaseElement& entry, const QString& text,
                            const TPlannedEntries& planned)
{
    // The cast decides whether this check applies; an empty result lets AddStrInUse try the next
    // kind.
    const E* typed = dynamic_cast<const E*>(&entry);
    if (!typed)
        return std::nullopt;
    const QString parameter = AddStrParameter(text);
    // Entries planned in this pass count as using the text when they share the key and the trimmed
    // parameter: two conductors AC-50 both planned with "x" clash before either is stored.
    for (const TPlannedEntry& p : planned) {
        const E* other = dynamic_cast<const E*>(p.entry);
        if (other && Kind<E>::SameKey(*typed, *other) && AddStrParameter(p.addStr) == parameter)
            return true;
    }
    // Without a clash among planned entries, the target is asked through the key query with the
    // candidate text.
    return FirstIdent(connection, Kind<E>::Key(*typed, text)) >= 0;
}

// What holds a reference of each kind: lines (conductors and switching devices), nodes (transformers and
// reactors), balance groups, structures; periods keep their identifiers.
enum class THolder { Line, Node, Balance, Structure, None };

THolder HolderOf(qint32 typeRef)
{
    // Periods and unknown codes give None, so their rows are neither remapped nor checked for lost
    // references.
    switch (typeRef) {
    case 1:
    case 2:
        return THolder::Line;
    case 4:
    case 5:
    case 6:
    case 7:
    case 14:
        return THolder::Node;
    case kTypeRefBalance:
        return THolder::Balance;
    case kTypeRefStructure:
        return THolder::Structure;
    default:
        return THolder::None;
    }
}

void Remap(TALLFiders& all, qint32 typeRef, qint32 from, qint32 to)
{
    switch (HolderOf(typeRef)) {
    case THolder::Line:
        all.ReplaceLineReference(from, to);
        break;
    case THolder::Node:
        all.ReplaceNodeTransformer(from, to);
        break;
    case THolder::Balance:
        all.ReplaceBalance(from, to);
        break;
    case THolder::Structure:
        all.ReplaceStructure(from, to);
        break;
    case THolder::None:
        break;
    }
}

// What the pass gave each source key, by what holds it: line references (conductors and switching
// devices), node references (transformers and reactors), balance groups, structures. The first row of a
// key counts, as the remapping replaces each held value once.
struct PassKeys {
    std::unordered_map<qint32, qint32> lineEntries, nodeEntries, balances, structures;
};

PassKeys KeysOfPass(const TCompareTable& table, const std::vector<qint32>& targets)
{
    // The four maps are kept apart because a line reference and a node reference can carry the
    // same number in different books.
    PassKeys keys;
    for (size_t i = 0; i < table.size(); ++i) {
        const TCompareRow& row = table[i];
        std::unordered_map<qint32, qint32>* map = nullptr;
        switch (HolderOf(row.TypeRef)) {
        case THolder::Line:
            map = &keys.lineEntries;
            break;
        case THolder::Node:
            map = &keys.nodeEntries;
            break;
        case THolder::Balance:
            map = &keys.balances;
            break;
        case THolder::Structure:
            map = &keys.structures;
            break;
        case THolder::None:
            break;
        }
        // emplace leaves an existing key alone, so when two rows share a file key the first row's
        // target counts.
        if (map)
            map->emplace(row.IDXML, targets[i]);
    }
    return keys;
}

// Records, from the values as the file gave them (before the remapping), each reference that has no key
// in the target: none in the pass (missing from the file) or the entry's -1 (refused by the target).
// Values up to 0 name nothing (no equipment, a transformer branch -1, a line of several sections -2; no
// balance group or structure 0).
void RecordLostReferences(TALLFiders& all, const PassKeys& keys)
{
    all.LostReferences.clear();
    // Zero names nothing for any kind, and negative entry values are markers such as -1 for a
    // transformer branch or -2 for several sections; a reference is lost when the pass has no row
    // for it or its row stored nothing (-1).
    const auto check = [&all](const void* holder, TLostReference::Kind kind, qint32 source,
                              const std::unordered_map<qint32, qint32>& map) {
        if (source == 0 || (kind == TLostReference::Kind::Entry && source < 0))
            return;
        const auto found = map.find(source);
        if (found == map.end() || found->second == -1)
            all.LostReferences.emplace(holder, TLostReference{kind, source, found != map.end()});
    };
    using Kind = TLostReference::Kind;
    for (int f = 0; f < all.CountFiders(); ++f) {
        const TFiderClass& fider = *all.Fider(f);
        for (int i = 0; i < fider.CountNodes(); ++i) {
            const TACNodeLoadInfo& node = fider.NodeAt(i)->Node();
            // The equipment entry as read is checked, not NewTransf, since the pass keys map file
            // values.
            check(&node, Kind::Entry, node.si.Transf(), keys.nodeEntries);
            check(&node, Kind::Balance, node.si.Balance.Ident, keys.balances);
        }
        for (int i = 0; i < fider.CountLines(); ++i) {
            const TACLineLoadInfo& line = fider.LineAt(i)->Line();
            check(&line, Kind::Entry, line.si.Provod, keys.lineEntries);
            // A line of several sections carries -2 itself, which the check skips, so each
            // section's own conductor is checked instead.
            if (line.si.Provod == -2)
                for (int d = 0; d < line.DLinesCount(); ++d)
                    check(line.DLine(d), Kind::Entry, line.DLine(d)->Provod, keys.lineEntries);
            check(&line, Kind::Balance, line.si.onBalance.Ident, keys.balances);
            check(&line, Kind::Structure, line.si.Structure.Ident, keys.structures);
        }
    }
    for (int i = 0; i < all.LVFiderCount(); ++i) {
        const TLVFider& lv = *all.LVFider(i);
        for (int s = 0; s < lv.CountLines(); ++s) {
            const TLVLine& segment = *lv.Line(s);
            check(&segment, Kind::Entry, segment.provodphase, keys.lineEntries);
            // When both wires use one conductor it is checked once for the segment.
            if (segment.provodnull != segment.provodphase)
                check(&segment, Kind::Entry, segment.provodnull, keys.lineEntries);
            check(&segment, Kind::Balance, segment.onBalance, keys.balances);
            check(&segment, Kind::Structure, segment.structurte, keys.structures);
        }
        // Only nodes with a consumer carry a balance group to check.
        for (int n = 0; n < lv.CountNodes(); ++n)
            if (const TLVConsumer* consumer = lv.Node(n)->Consumer.get())
                check(consumer, Kind::Balance, consumer->onBalance, keys.balances);
    }
}

} // namespace

bool ChooseSyncAction(TCompareRow& row, TSyncAction action)
{
    // Only rows whose key exists in the target offer a choice; any other row is left unchanged and
    // false is returned.
    if (row.Sync != kSyncExists)
        return false;
    row.Sync2 = action == TSyncAction::Add ? kActionAdd : kActionUpdate;
    // Both values are at most 0, so planning and storing handle the row; -1 additionally makes
    // PlanEntry ask for a new additional parameter.
    row.SyncID = action == TSyncAction::Add ? -1 : 0;
    return true;
}

TCompareTable CreateCompareTable(DbConnection& connection, TALLFiders& all)
{
    TCompareTable table;
    // Names of balance groups, periods and structures fit their fields (reading refuses longer ones), so
    // they are compared and stored whole; the descriptions of reference entries are cut for the window.
    for (int i = 0; i < all.CountBalances(); ++i) {
        const TBalanceItem& balance = *all.Balance(i);
        TCompareRow row = NewRow(kTypeRefBalance, QStringLiteral("Баланс"), balance.Ident, balance.Text);
        // A target row whose name is a single blank also satisfies this query, so the first such
        // row may be taken for the balance group.
        SetFound(row, FirstIdent(connection, {QStringLiteral(R"( SELECT t.* FROM "Owners" t where (t."Name"=' ' or t."Name"=:p0))"),
                                  {{"p0", row.Name}}}));
        table.push_back(std::move(row));
    }
    for (int i = 0; i < all.CountPeriods(); ++i) {
        const TPeriodItem& period = *all.Period(i);
        TCompareRow row = NewRow(kTypeRefPeriod, QStringLiteral("Период"), period.Ident, period.Name);
        // Periods are matched by identifier, not by name, and a missing one is inserted under that
        // same identifier.
        SetFound(row, FirstIdent(connection, {QStringLiteral(R"( SELECT t.* FROM "Periods" t where (t."Ident"=:p0))"),
                                  {{"p0", period.Ident}}}));
        table.push_back(std::move(row));
    }
    for (int i = 0; i < all.CountStructures(); ++i) {
        const TStructureItem& structure = *all.Structure(i);
        TCompareRow row = NewRow(kTypeRefStructure, QStringLiteral("Структура"), structure.Ident, structure.Name);
        row.NameSh = Cut(structure.ShortName, kNameShSize);
        // Name and short name are each matched either by value or by a single blank in the target
        // column.
        SetFound(row, FirstIdent(connection, {QStringLiteral(R"( SELECT t.* FROM "Structures" t where (t."Name"=' ' or t."Name"=:p0)and(t."ShortName"=' ' or t."ShortName"=:p1))"),
                                  {{"p0", row.Name}, {"p1", row.NameSh}}}));
        table.push_back(std::move(row));
    }
    // The type table supplies the kind name shown in each book's rows.
    const TTypesRefClass types;
    // The order of the books fixes the order of the rows, and so the order of the questions and of
    // storing.
    CompareBook<TProvod>(connection, table, all.Reference, types);
    CompareBook<TTransform>(connection, table, all.Reference, types);
    CompareBook<TTransform3>(connection, table, all.Reference, types);
    CompareBook<TTransformSS>(connection, table, all.Reference, types);
    CompareBook<TTransformA>(connection, table, all.Reference, types);
    CompareBook<TSwitchGR>(connection, table, all.Reference, types);
    CompareBook<TCurrentLimitReactorsRef>(connection, table, all.Reference, types);
    return table;
}

bool AddStrInUse(DbConnection& connection, const TBaseElement& entry, const QString& text)
{
    // With no planned entries, only the target database is asked.
    return AddStrInUse(connection, entry, text, {});
}

bool AddStrInUse(DbConnection& connection, const TBaseElement& entry, const QString& text, const TPlannedEntries& planned)
{
    using Check = std::optional<bool> (*)(DbConnection&, const TBaseElement&, const QString&, const TPlannedEntries&);
    // Reactors have no check here, so for them the loop finds no answer and the result is false.
    static constexpr Check checks[] = {InUseAs<TProvod>,     InUseAs<TTransform>, InUseAs<TTransform3>,
                                       InUseAs<TTransformSS>, InUseAs<TTransformA>, InUseAs<TSwitchGR>};
    for (const Check inUse : checks)
        if (const std::optional<bool> answer = inUse(connection, entry, text, planned))
            return *answer;
    // An entry of none of these kinds is never reported as in use.
    return false;
}

bool AskAddStr(DbConnection& connection, TCheckAll& check, const TBaseElement& entry, QString& text,
               const QString& description)
{
    return AskAddStr(connection, check, entry, text, description, {});
}

bool AskAddStr(DbConnection& connection, TCheckAll& check, const TBaseElement& entry, QString& text, const QString& description,
               const TPlannedEntries& planned)
{
    // An earlier answer with "apply to all" set decides here: if it gave no new parameter, every
    // later entry is declined without asking; if it did, its text is reused when still free.
    if (check.isChecked) {
        // "Update" for every entry: each keeps its own parameter, so no update renames a target row to
        // a parameter chosen for another entry.
        if (!check.isNew)
            return false;
        text = check.sAll;
        // When the shared text is already taken by the target or by a planned entry, the user is
        // asked again below.
        if (!AddStrInUse(connection, entry, check.sAll, planned))
            return true;
    }
    AddStrRequest request;
    request.description = description;
    request.text = text;
    request.applyToAll = true;
    // The dialog refuses an edited text that is already in use, warns, and stays open for another
    // text.
    request.acceptAdd = [&connection, &entry, &planned](const QString& edited) {
        if (!AddStrInUse(connection, entry, edited, planned))
            return true;
        Interaction().showMessage(MessageKind::Warning, QStringLiteral("Для добавления необходимо изменить параметр"),
                                  QStringLiteral("Элемент существует"));
        return false;
    };
    // The starting text is kept to tell an accepted but unedited answer from a new one.
    const QString initial = text;
    const bool added = ExchangeUi().askAddStr(request);
    // Adding counts only with a changed text: accepting "x" unchanged returns false, and the entry
    // then takes the existing target row.
    const bool result = added && request.text != initial;
    // The answer is remembered in `check` so that later calls, when applyToAll stays set, reuse it
    // without asking.
    check.isNew = result;
    check.isChecked = request.applyToAll;
    check.sAll = request.text;
    text = request.text;
    return result;
}

void AddPeriodToBD(DbConnection& connection, qint32 ident, const QString& name)
{
    // The period keeps the identifier it had in the file.
    connection.execute(QStringLiteral(R"( insert into "Periods" ("Ident","Name") values (:Ident,:Name))"), {ident, name});
}

qint32 AddStructureToBD(DbConnection& c, const QString& name, const QString& shortName)
{
    SqlStatement& last = c.execute(QStringLiteral(R"( select max("Ident") from "Structures" )"));
    // The new identifier is one more than the largest present: with 7 as the largest, the
    // structure gets 8.
    const qint32 ident = (last.next() ? IntValue(last.value(0)) : 0) + 1;
    last.finish();
    // An empty name is stored as NULL, an empty short name as a single blank, matching the blank
    // the lookup query accepts.
    c.execute(QStringLiteral(R"( insert into "Structures" ("Ident","Name","ShortName") values (:Ident,:Name,:ShortName))"),
              {ident, HasValue(name) ? QVariant(name) : NullOf(QMetaType::QString),
               HasValue(shortName) ? shortName : QStringLiteral(" ")});
    return ident;
}

qint32 AddBalanceToBD(DbConnection& connection, const QString& name)
{
    // The identifier comes from the insert's returning clause; an insert that returns no row is an
    // error.
    SqlStatement& insert =
        connection.execute(QStringLiteral(R"( insert into "Owners" ("Name") values (:Name) returning "Ident")"),
                           {HasValue(name) ? QVariant(name) : NullOf(QMetaType::QString)});
    if (!insert.next())
        throw DbError(QStringLiteral("Вставка не вернула идентификатор"), insert.sql());
    return IntValue(insert.value(0));
}

std::optional<TSyncPlan> PlanSincrEquipment(DbConnection& connection, TALLFiders& all)
{
    TSyncPlan plan;
    plan.table = CreateCompareTable(connection, all);
    // In silent mode the table is not shown; declining it returns no plan, so nothing is stored.
    if (!all.SilentMode && !ExchangeUi().compareReferences(plan.table))
        return std::nullopt;
    // One decision per row, aligned by index; rows not planned keep the default decision.
    plan.decisions.resize(plan.table.size());
    TCheckAll check;
    TPlannedEntries planned;
    PlannedTexts texts;
    for (size_t i = 0; i < plan.table.size(); ++i) {
        const TCompareRow& row = plan.table[i];
        // Rows found the same need no decision.
        if (row.SyncID > 0)
            continue;
        TRowDecision& decision = plan.decisions[i];
        switch (row.TypeRef) {
        case Kind<TProvod>::typeRef:
            PlanEntry<TProvod>(connection, all, check, row, decision, planned, texts);
            break;
        case Kind<TTransform>::typeRef:
            PlanEntry<TTransform>(connection, all, check, row, decision, planned, texts);
            break;
        case Kind<TTransform3>::typeRef:
            PlanEntry<TTransform3>(connection, all, check, row, decision, planned, texts);
            break;
        case Kind<TTransformSS>::typeRef:
            PlanEntry<TTransformSS>(connection, all, check, row, decision, planned, texts);
            break;
        case Kind<TTransformA>::typeRef:
            PlanEntry<TTransformA>(connection, all, check, row, decision, planned, texts);
            break;
        case Kind<TSwitchGR>::typeRef:
            PlanEntry<TSwitchGR>(connection, all, check, row, decision, planned, texts);
            break;
        case Kind<TCurrentLimitReactorsRef>::typeRef:
            PlanEntry<TCurrentLimitReactorsRef>(connection, all, check, row, decision, planned, texts);
            break;
        default:
            break;
        }
    }
    return plan;
}

void StoreSincrEquipment(DbConnection& connection, TALLFiders& all, const TSyncPlan& plan)
{
    const TCompareTable& table = plan.table;
    // The error list is emptied so that it holds only what this pass's saves report.
    all.ErrList().clear();
    all.BeginReplacePass();
    // The counters start from zero for each pass and count matched, updated and added rows.
    all.SyncCounts = {};
    // Everything is stored first; the held values are remapped afterwards, row by row, as the rows
    // came: what a row stores never depends on another row's remapping.
    std::vector<qint32> targets;
    targets.reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const TCompareRow& row = table[i];
        const TRowDecision& decision = plan.decisions[i];
        // Periods, unknown kinds and rows whose entry is not found keep -1 as their target.
        qint32 target = -1;
        if (row.SyncID > 0) {
            target = row.IDBD;
            ++all.SyncCounts.matched;
        } else {
            switch (row.TypeRef) {
            case Kind<TProvod>::typeRef:
                target = StoreEntry<TProvod>(connection, all, row, decision);
                break;
            case Kind<TTransform>::typeRef:
                target = StoreEntry<TTransform>(connection, all, row, decision);
                break;
            case Kind<TTransform3>::typeRef:
                target = StoreEntry<TTransform3>(connection, all, row, decision);
                break;
            case Kind<TTransformSS>::typeRef:
                target = StoreEntry<TTransformSS>(connection, all, row, decision);
                break;
            case Kind<TTransformA>::typeRef:
                target = StoreEntry<TTransformA>(connection, all, row, decision);
                break;
            case Kind<TSwitchGR>::typeRef:
                target = StoreEntry<TSwitchGR>(connection, all, row, decision);
                break;
            case Kind<TCurrentLimitReactorsRef>::typeRef:
                target = StoreEntry<TCurrentLimitReactorsRef>(connection, all, row, decision);
                break;
            case kTypeRefPeriod:
                AddPeriodToBD(connection, row.IDXML, row.Name);
                break;
            case kTypeRefStructure:
                target = AddStructureToBD(connection, row.Name, row.NameSh);
                break;
            case kTypeRefBalance:
                target = AddBalanceToBD(connection, row.Name);
                break;
            default:
                break;
            }
            // A row whose stored key equals the target row it matched counts as updated; anything
            // else, including periods, counts as added.
            if (row.IDBD != -1 && target == row.IDBD)
                ++all.SyncCounts.updated;
            else
                ++all.SyncCounts.added;
        }
        targets.push_back(target);
    }
    // Lost references are recorded before remapping, as they are checked against the values the
    // file gave.
    RecordLostReferences(all, KeysOfPass(table, targets));
    // Each row's file key is replaced by its target key in table order, including a -1 target for
    // rows that stored nothing.
    for (size_t i = 0; i < table.size(); ++i)
        Remap(all, table[i].TypeRef, table[i].IDXML, targets[i]);
}

bool SincrEquipment(DbConnection& connection, TALLFiders& all)
{
    // Returns false only when no plan was made, which is when the user declined the comparison
    // table.
    const std::optional<TSyncPlan> plan = PlanSincrEquipment(connection, all);
    if (!plan)
        return false;
    StoreSincrEquipment(connection, all, *plan);
    return true;
}
