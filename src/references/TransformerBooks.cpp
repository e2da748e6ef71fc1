// The four transformer books: two-winding, three-winding, split-winding and autotransformers.
#include "references/RefBooks.h"

namespace RefClasses {

// Maps the two-winding transformer fields to two sets of names. In the exchange file Marka is
// written as "Marka", Ukz as "Ukz" and Notv as "Notv"; in the database they are the columns
// "TypeTR", "Uk" and "NumberOtp". Uhv and Ulv appear as UnomB and UnomH in both.
template <>
const RefBookLayout<TTransform>& LayoutOf<TTransform>()
{
    using E = TTransform;
    // The static is built on first call and shared after that. The order of stored matches the
    // parameters :p1 to :p12 of both the INSERT and the UPDATE (Unom, TypeTR, Snom, AddStr, Uk,
    // ...), and :p13 of the UPDATE is the Ident. AddStr is in commentKey but not in searchKey.
    static const RefBookLayout<E> layout{
        .section = "Transforms",
        .item = "Transfor2Ref",
        .elements = {{"Ident", IdentField{}}, {"Marka", &E::Marka}, {"Unom", &E::Unom}, {"AddStr", &E::AddStr},
                     {"Pxx", &E::Pxx}, {"Pkz", &E::Pkz}, {"UnomB", &E::Uhv}, {"UnomH", &E::Ulv}, {"Snom", &E::Snom},
                     {"Ukz", &E::Ukz}, {"Ixx", &E::Ixx}, {"Notv", &E::Notv}, {"DeltaOtv", &E::DeltaOtv}},
        .searchKey = {&E::Marka, &E::Unom, &E::Snom, &E::Uhv, &E::Ulv, &E::Ukz, &E::Pkz, &E::Pxx, &E::Ixx,
                      &E::DeltaOtv, &E::Notv},
        .commentKey = {&E::Marka, &E::Unom, &E::Snom, &E::Uhv, &E::Ulv, &E::Ukz, &E::Pkz, &E::Pxx, &E::Ixx,
                       &E::DeltaOtv, &E::Notv, &E::AddStr},
        .sortKey = {&E::Unom, &E::Marka, &E::Snom},
        .zeroUnsavedGuidAfterWrite = true,
        .readAll = "Select * from \"Transforms2\"",
        .readFider = {EquipmentOfNodes("Transforms2")},
        .columns = {{"Ident", IdentField{}}, {"TypeTR", &E::Marka}, {"Unom", &E::Unom}, {"AddStr", &E::AddStr},
                    {"Snom", &E::Snom}, {"Uk", &E::Ukz}, {"Pxx", &E::Pxx}, {"Pkz", &E::Pkz}, {"Ixx", &E::Ixx},
                    {"UnomB", &E::Uhv}, {"UnomH", &E::Ulv}, {"NumberOtp", &E::Notv}, {"DeltaUotp", &E::DeltaOtv}},
        .insertSql = "INSERT INTO \"Transforms2\" (\"Unom\",\"TypeTR\",\"Snom\",\"AddStr\",\"Uk\",\"Pxx\", \"Pkz\","
                     "\"Ixx\",\"UnomB\",\"UnomH\",\"NumberOtp\",\"DeltaUotp\") VALUES "
                     "(:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9,:p10,:p11,:p12) RETURNING \"Ident\"",
        .updateSql = "UPDATE \"Transforms2\" set \"Unom\"=:p1,\"TypeTR\"=:p2,\"Snom\"=:p3, \"AddStr\"=:p4,\"Uk\"=:p5,"
                     "\"Pxx\"=:p6,\"Pkz\"=:p7,\"Ixx\"=:p8, \"UnomB\"=:p9,\"UnomH\"=:p10,\"NumberOtp\"=:p11,"
                     "\"DeltaUotp\"=:p12 WHERE \"Ident\"=:p13",
        .deleteSql = "delete from \"Transforms2\" where \"Ident\"=:p1",
        .stored = {{&E::Unom}, {&E::Marka}, {&E::Snom}, {&E::AddStr}, {&E::Ukz}, {&E::Pxx}, {&E::Pkz}, {&E::Ixx},
                   {&E::Uhv}, {&E::Ulv}, {&E::Notv, true}, {&E::DeltaOtv, true}},
        .errorValue = &E::Snom,
    };
    return layout;
}

namespace {

// Three-winding transformers and autotransformers differ only in their table, section and item names.
template <class E>
RefBookLayout<E> ThreeWindingLayout(const char* section, const char* item)
{
    // The table name is the section name itself, "Transforms3" or "TransformsA".
    const QString table = QString::fromLatin1(section);
    // All the SQL texts take the table through arg. The 22 stored fields match :p1 to :p22 in
    // order, and :p23 of the UPDATE is the Ident. Unlike the columns, the elements list Unom
    // before Ident.
    return RefBookLayout<E>{
        .section = section,
        .item = item,
        .elements = {{"Unom", &E::Unom}, {"Marka", &E::Marka}, {"Ident", IdentField{}}, {"AddStr", &E::AddStr},
                     {"Snom", &E::Snom}, {"UnomB", &E::UnomB}, {"UnomC", &E::UnomC}, {"UnomH", &E::UnomH},
                     {"Pxx", &E::Pxx}, {"Ixx", &E::Ixx}, {"PkzBC", &E::PkzBC}, {"PkzBH", &E::PkzBH},
                     {"PkzCH", &E::PkzCH}, {"UkBC", &E::UkBC}, {"UkBH", &E::UkBH}, {"UkCH", &E::UkCH},
                     {"SobmB", &E::SobmB}, {"SobmC", &E::SobmC}, {"SobmH", &E::SobmH},
                     {"NumberOtpB", &E::NumberOtpB}, {"DeltaUotpB", &E::DeltaUotpB},
                     {"NumberOtpC", &E::NumberOtpC}, {"DeltaUotpC", &E::DeltaUotpC}},
        .searchKey = {&E::Marka, &E::Unom, &E::Snom, &E::UnomB, &E::UnomC, &E::UnomH, &E::Pxx, &E::Ixx,
                      &E::PkzBC, &E::PkzBH, &E::PkzCH, &E::UkBC, &E::UkBH, &E::UkCH, &E::SobmB, &E::SobmC,
                      &E::SobmH, &E::DeltaUotpB, &E::DeltaUotpC, &E::NumberOtpB, &E::NumberOtpC},
        .commentKey = {&E::Marka, &E::Unom, &E::Snom, &E::UnomB, &E::UnomC, &E::UnomH, &E::Pxx, &E::Ixx,
                       &E::PkzBC, &E::PkzBH, &E::PkzCH, &E::UkBC, &E::UkBH, &E::UkCH, &E::SobmB, &E::SobmC,
                       &E::SobmH, &E::DeltaUotpB, &E::DeltaUotpC, &E::NumberOtpB, &E::NumberOtpC, &E::AddStr},
        .sortKey = {&E::Unom, &E::Marka, &E::Snom},
        .zeroUnsavedGuidAfterWrite = true,
        .readAll = QStringLiteral("Select * from \"%1\"").arg(table),
        .readFider = {EquipmentOfNodes(section)},
        .columns = {{"Ident", IdentField{}}, {"TypeTR", &E::Marka}, {"Unom", &E::Unom}, {"AddStr", &E::AddStr},
                    {"Snom", &E::Snom}, {"UnomB", &E::UnomB}, {"UnomC", &E::UnomC}, {"UnomH", &E::UnomH},
                    {"Pxx", &E::Pxx}, {"Ixx", &E::Ixx}, {"PkzBC", &E::PkzBC}, {"PkzBH", &E::PkzBH},
                    {"PkzCH", &E::PkzCH}, {"UkBC", &E::UkBC}, {"UkBH", &E::UkBH}, {"UkCH", &E::UkCH},
                    {"SobmB", &E::SobmB}, {"SobmC", &E::SobmC}, {"SobmH", &E::SobmH},
                    {"NumberOtpB", &E::NumberOtpB}, {"DeltaUotpB", &E::DeltaUotpB},
                    {"NumberOtpC", &E::NumberOtpC}, {"DeltaUotpC", &E::DeltaUotpC}},
        .insertSql =
            QStringLiteral("INSERT INTO \"%1\" (\"Unom\",\"TypeTR\",\"Snom\", \"AddStr\",\"UnomB\",\"UnomC\","
                           "\"UnomH\",\"Pxx\",\"Ixx\", \"PkzBC\",\"PkzBH\",\"PkzCH\", \"UkBC\",\"UkBH\",\"UkCH\", "
                           "\"SobmB\",\"SobmC\",\"SobmH\", \"NumberOtpB\",\"DeltaUotpB\",\"NumberOtpC\","
                           "\"DeltaUotpC\") VALUES (:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9,:p10,:p11,:p12,:p13,:p14,"
                           ":p15,:p16,:p17,:p18,:p19,:p20,:p21,:p22) RETURNING \"Ident\"")
                .arg(table),
        .updateSql =
            QStringLiteral("UPDATE \"%1\" set \"Unom\"=:p1,\"TypeTR\"=:p2,\"Snom\"=:p3, \"AddStr\"=:p4,"
                           "\"UnomB\"=:p5,\"UnomC\"=:p6,\"UnomH\"=:p7,\"Pxx\"=:p8,\"Ixx\"=:p9, \"PkzBC\"=:p10,"
                           "\"PkzBH\"=:p11,\"PkzCH\"=:p12, \"UkBC\"=:p13,\"UkBH\"=:p14,\"UkCH\"=:p15, "
                           "\"SobmB\"=:p16,\"SobmC\"=:p17,\"SobmH\"=:p18, \"NumberOtpB\"=:p19,\"DeltaUotpB\"=:p20,"
                           "\"NumberOtpC\"=:p21,\"DeltaUotpC\"=:p22 WHERE \"Ident\"=:p23")
                .arg(table),
        .deleteSql = QStringLiteral("delete from \"%1\" where \"Ident\"=:p1").arg(table),
        .stored = {{&E::Unom}, {&E::Marka}, {&E::Snom}, {&E::AddStr}, {&E::UnomB}, {&E::UnomC}, {&E::UnomH},
                   {&E::Pxx}, {&E::Ixx}, {&E::PkzBC}, {&E::PkzBH}, {&E::PkzCH}, {&E::UkBC}, {&E::UkBH},
                   {&E::UkCH}, {&E::SobmB, true}, {&E::SobmC, true}, {&E::SobmH, true}, {&E::NumberOtpB, true},
                   {&E::DeltaUotpB, true}, {&E::NumberOtpC, true}, {&E::DeltaUotpC, true}},
        .errorValue = &E::Snom,
    };
}

} // namespace

template <>
const RefBookLayout<TTransform3>& LayoutOf<TTransform3>()
{
    // The static makes ThreeWindingLayout run once for this type. The item name "Transfor3Ref" is
    // what sets it apart from the autotransformer layout.
    static const RefBookLayout<TTransform3> layout = ThreeWindingLayout<TTransform3>("Transforms3", "Transfor3Ref");
    return layout;
}

template <>
const RefBookLayout<TTransformA>& LayoutOf<TTransformA>()
{
    // The same builder with table "TransformsA" and item "TransforA".
    static const RefBookLayout<TTransformA> layout = ThreeWindingLayout<TTransformA>("TransformsA", "TransforA");
    return layout;
}

// Split-winding transformers carry two low-voltage windings, UnomH1 and UnomH2, and the
// short-circuit voltages UkBH and UkHH.
template <>
const RefBookLayout<TTransformSS>& LayoutOf<TTransformSS>()
{
    using E = TTransformSS;
    // The 14 stored fields match :p1 to :p14 of the INSERT and the UPDATE in order, and :p15 is
    // the Ident. AddStr is in commentKey but not in searchKey.
    static const RefBookLayout<E> layout{
        .section = "TransformsSS",
        .item = "TransforSS",
        .elements = {{"Marka", &E::Marka}, {"Ident", IdentField{}}, {"Unom", &E::Unom}, {"AddStr", &E::AddStr},
                     {"Snom", &E::Snom}, {"UkBH", &E::UkBH}, {"UkHH", &E::UkHH}, {"Pxx", &E::Pxx},
                     {"Pkz", &E::Pkz}, {"Ixx", &E::Ixx}, {"UnomB", &E::UnomB}, {"UnomH1", &E::UnomH1},
                     {"UnomH2", &E::UnomH2}, {"NumberOtp", &E::NumberOtp}, {"DeltaUotp", &E::DeltaUotp}},
        .searchKey = {&E::Marka, &E::Unom, &E::Snom, &E::UkBH, &E::UkHH, &E::Pxx, &E::Pkz, &E::Ixx, &E::UnomB,
                      &E::UnomH1, &E::UnomH2, &E::DeltaUotp, &E::NumberOtp},
        .commentKey = {&E::Marka, &E::Unom, &E::Snom, &E::UkBH, &E::UkHH, &E::Pxx, &E::Pkz, &E::Ixx, &E::UnomB,
                       &E::UnomH1, &E::UnomH2, &E::DeltaUotp, &E::NumberOtp, &E::AddStr},
        .sortKey = {&E::Unom, &E::Marka, &E::Snom},
        .zeroUnsavedGuidAfterWrite = true,
        .readAll = "Select * from \"TransformsSS\"",
        .readFider = {EquipmentOfNodes("TransformsSS")},
        .columns = {{"Ident", IdentField{}}, {"TypeTR", &E::Marka}, {"Unom", &E::Unom}, {"AddStr", &E::AddStr},
                    {"Snom", &E::Snom}, {"UkBH", &E::UkBH}, {"UkHH", &E::UkHH}, {"Pxx", &E::Pxx},
                    {"Pkz", &E::Pkz}, {"Ixx", &E::Ixx}, {"UnomB", &E::UnomB}, {"UnomH1", &E::UnomH1},
                    {"UnomH2", &E::UnomH2}, {"NumberOtp", &E::NumberOtp}, {"DeltaUotp", &E::DeltaUotp}},
        .insertSql = "INSERT INTO \"TransformsSS\" (\"Unom\",\"TypeTR\",\"Snom\",\"AddStr\",\"UkBH\",\"UkHH\", "
                     "\"Pxx\",\"Pkz\",\"Ixx\",\"UnomB\",\"UnomH1\",\"UnomH2\",\"NumberOtp\",\"DeltaUotp\") VALUES "
                     "(:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9,:p10,:p11,:p12,:p13,:p14) RETURNING \"Ident\"",
        .updateSql = "UPDATE \"TransformsSS\" set \"Unom\"=:p1,\"TypeTR\"=:p2,\"Snom\"=:p3, \"AddStr\"=:p4,"
                     "\"UkBH\"=:p5,\"UkHH\"=:p6,\"Pxx\"=:p7,\"Pkz\"=:p8,\"Ixx\"=:p9, \"UnomB\"=:p10,\"UnomH1\"=:p11,"
                     "\"UnomH2\"=:p12,\"NumberOtp\"=:p13,\"DeltaUotp\"=:p14 WHERE \"Ident\"=:p15",
        .deleteSql = "delete from \"TransformsSS\" where \"Ident\"=:p1",
        .stored = {{&E::Unom}, {&E::Marka}, {&E::Snom}, {&E::AddStr}, {&E::UkBH}, {&E::UkHH}, {&E::Pxx},
                   {&E::Pkz}, {&E::Ixx}, {&E::UnomB}, {&E::UnomH1}, {&E::UnomH2}, {&E::NumberOtp, true},
                   {&E::DeltaUotp, true}},
        .errorValue = &E::Snom,
    };
    return layout;
}

void TTransform::SaveBD(DbConnection& connection, QStringList& errList)
{
    // Each book's SaveBD differs only in the layout it passes, and messages are added to errList.
    StoreEntryWith(connection, *this, LayoutOf<TTransform>(), errList);
}
void TTransform3::SaveBD(DbConnection& connection, QStringList& errList)
{
    StoreEntryWith(connection, *this, LayoutOf<TTransform3>(), errList);
}
void TTransformA::SaveBD(DbConnection& connection, QStringList& errList)
{
    StoreEntryWith(connection, *this, LayoutOf<TTransformA>(), errList);
}
void TTransformSS::SaveBD(DbConnection& connection, QStringList& errList)
{
    StoreEntryWith(connection, *this, LayoutOf<TTransformSS>(), errList);
}

// Each transformer type copies through the shared CopyEntry, typed to itself.
void TTransform::Copy(TTransform* target) const { CopyEntry(*this, target); }
void TTransform3::Copy(TTransform3* target) const { CopyEntry(*this, target); }
void TTransformA::Copy(TTransformA* target) const { CopyEntry(*this, target); }
void TTransformSS::Copy(TTransformSS* target) const { CopyEntry(*this, target); }

TTransform* TTransforms::GetbyID(qint32 id) const
{
    // A linear scan by position, returning the first entry whose GUID() equals id. An empty book,
    // or no match, gives nullptr.
    for (int i = 0; i < Count(); ++i)
        if (At(i)->GUID() == id)
            return At(i);
    return nullptr;
}

} // namespace RefClasses
