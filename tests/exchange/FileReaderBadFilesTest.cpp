// Files that are not what an exchange file must be: each is refused with a message that says why and
// where, or read with exactly what a valid file holds. Small files from tests/exchange/files, and a few
// whose bytes are built here.
#include "exchange/FileReader.h"

#include "common/DecimalSeparator.h"
#include "exchange/ExchangeFile.h"
#include "exchange/GUIDEx.h"

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

QString Fixture(const char* name) { return QStringLiteral(MOX_TEST_FILES "/") + QString::fromLatin1(name); }

class FileReaderBadFiles : public ::testing::Test {
protected:
    ScriptedInteraction ui;
    DecimalSeparatorScope separator;
    TALLFiders all;
    QTemporaryDir folder;

    void SetUp() override
    {
        SetDecimalSeparator(QLatin1Char('.'));
        Include(all.Options, flXML_Read);
        all.SilentMode = true;
    }

    // A file of these bytes in the test's folder.
    QString Written(const QByteArray& bytes, const char* name = "file.xml")
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

// Refused files -----------------------------------------------------------------------------------------

struct RefusedCase {
    const char* name;
    const char* fixture;              // a file of tests/exchange/files, or nullptr for `bytes`
    QByteArray bytes;                 // the whole file
    std::vector<std::string> message; // parts the message must hold
    bool namesFile = true;            // faults of the file name it; faults of a value name the element
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class FileReaderRefused : public FileReaderBadFiles, public ::testing::WithParamInterface<RefusedCase> {};

// A file written here is refused as well with a comment after its root: the reader then walks the
// document's tree to resolve its references, where it otherwise lets the parser resolve them.
TEST_P(FileReaderRefused, WithOneLineThatSaysWhyAndWhere)
{
    const RefusedCase& c = GetParam();
    std::vector<QString> paths;
    if (c.fixture)
        paths.push_back(Fixture(c.fixture));
    else
        paths = {Written(c.bytes, "plain.xml"), Written(c.bytes + "<!-- a comment after the root -->", "markup.xml")};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        try {
            ReadXML(all, path);
            ADD_FAILURE() << "read without an error";
        } catch (const ExchangeFormatError& error) {
            const QString message = error.message();
            EXPECT_EQ(message.contains(path), c.namesFile) << message.toStdString();
            EXPECT_FALSE(message.contains(QLatin1Char('\n'))) << message.toStdString();
            for (const std::string& part : c.message)
                EXPECT_TRUE(message.contains(QString::fromStdString(part))) << message.toStdString() << "\nlacks: " << part;
        }
        EXPECT_EQ(all.CountFiders(), 0);
        EXPECT_TRUE(ui.messages.empty());
    }
}

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A file whose identifier (from line 2, column 25, or line 3 after a document type declaration) is `text`.
QByteArray WithIdbd(const QByteArray& text, const QByteArray& doctype = {})
{
    return kDeclaration + (doctype.isEmpty() ? QByteArray() : doctype + "\n") + "<MOXStorage><INFO><IDBD>" + text
           + "</IDBD></INFO></MOXStorage>";
}

// Ten entities, each ten times the one before: a billion characters if they were expanded.
QByteArray Laughs()
{
    QByteArray doctype = "<!DOCTYPE MOXStorage [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 10; ++i)
        doctype += "<!ENTITY l" + QByteArray::number(i) + " \"" + ("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    return doctype + "]>";
}

// Entities nested deeper than expansion goes: each but the first names the one before.
QByteArray DeepEntities()
{
    QByteArray doctype = "<!DOCTYPE MOXStorage [<!ENTITY e0 \"x\">";
    for (int i = 1; i <= 20; ++i)
        doctype += "<!ENTITY e" + QByteArray::number(i) + " \"&e" + QByteArray::number(i - 1) + ";\">";
    return doctype + "]>";
}

// A file of these root sections.
QByteArray WithSections(const QByteArray& sections) { return kDeclaration + "<MOXStorage>" + sections + "</MOXStorage>"; }

// A file of one feeder (key 5) holding these elements.
QByteArray WithFider(const QByteArray& content)
{
    return WithSections("<Fiders><Fider><GUID>5</GUID><Name>Ф-5</Name>" + content + "</Fider></Fiders>");
}

// A line 61 of feeder 5 holding these elements.
QByteArray WithLine(const QByteArray& content) { return WithFider("<Lines><Line><GUID>61</GUID>" + content + "</Line></Lines>"); }

INSTANTIATE_TEST_SUITE_P(
    Values, FileReaderRefused,
    ::testing::Values(
        // A value that cannot be read or does not fit its field refuses the file, in lines as in every
        // record, and the message names the record.
        RefusedCase{"LineLengthThatIsNoNumber", nullptr, WithLine("<LineLength>nan</LineLength>"),
                    {"Line/LineLength", "«nan»", "запись Line с GUID «61»"}, false},
        RefusedCase{"LineConductorThatIsNoInteger", nullptr, WithLine("<Provod>abc</Provod>"),
                    {"Line/Provod", "«abc»", "запись Line с GUID «61»"}, false},
        RefusedCase{"LineCurrentWithAForeignSeparator", nullptr, WithLine("<Idop1>1,5</Idop1>"),
                    {"Line/Idop1", "«1,5»", "запись Line с GUID «61»"}, false},
        RefusedCase{"LineDateThatIsNoDate", nullptr, WithLine("<DBB>32.13.2020</DBB>"),
                    {"Line/DBB", "«32.13.2020»", "дата"}, false},
        RefusedCase{"SectionLengthThatIsNoNumber", nullptr,
                    WithLine("<Provod>-2</Provod><onDoubleLines><DoubleLine><LineLengthDbl>x</LineLengthDbl></DoubleLine></onDoubleLines>"),
                    {"DoubleLine/LineLengthDbl", "«x»", "запись Line с GUID «61»"}, false},
        RefusedCase{"LineStateOutOfItsField", nullptr, WithLine("<State>400</State>"),
                    {"Line/State", "«400»", "от 0 до 255"}, false},
        RefusedCase{"NodeRuleOutOfItsField", nullptr, WithFider("<Nodes><Node><GUID>50</GUID><Rule>70000</Rule></Node></Nodes>"),
                    {"Node/Rule", "«70000»", "от -32768 до 32767", "запись Node с GUID «50»"}, false},
        RefusedCase{"LowVoltageSegmentValue", nullptr,
                    WithSections("<LVFiders><LVFider><GUID>7</GUID><LVLines><Line><GUID>71</GUID><LineLength>-</LineLength></Line></LVLines></LVFider></LVFiders>"),
                    {"LVLines/Line/LineLength", "«-»", "запись Line с GUID «71»"}, false},
        RefusedCase{"BalanceNameLongerThanItsField", nullptr,
                    WithSections("<Balances><BalanceItem><Ident>3</Ident><TEXT>" + QByteArray("Ж").repeated(61)
                                 + "</TEXT></BalanceItem></Balances>"),
                    {"BalanceItem/TEXT", "длиннее 60 знаков", "\"Owners\".\"Name\""}, false},
        RefusedCase{"PeriodNameLongerThanItsField", nullptr,
                    WithSections("<Periods><PeriodItem><Ident>3</Ident><Name>" + QByteArray("п").repeated(61)
                                 + "</Name></PeriodItem></Periods>"),
                    {"PeriodItem/Name", "длиннее 60 знаков", "\"Periods\".\"Name\""}, false},
        RefusedCase{"StructureShortNameLongerThanItsField", nullptr,
                    WithSections("<Structures><Structure><Ident>3</Ident><Name>ВЛ</Name><ShortName>ВЛ-10-кВ-2</ShortName></Structure></Structures>"),
                    {"Structure/ShortName", "«ВЛ-10-кВ-2»", "длиннее 8 знаков"}, false},
        // Two different rows under one key make the file ambiguous.
        RefusedCase{"TwoNodesOfOneKey", nullptr,
                    WithFider("<Nodes><Node><GUID>50</GUID></Node><Node><GUID>50</GUID><Name>другой</Name></Node></Nodes>"),
                    {"два узла с одним ключом 50", "в фидере «Ф-5»"}, false},
        RefusedCase{"TwoNodesOfOneKeyInTwoFeeders", nullptr,
                    WithSections("<Fiders><Fider><GUID>5</GUID><Name>А</Name><Nodes><Node><GUID>50</GUID></Node></Nodes></Fider>"
                                 "<Fider><GUID>6</GUID><Name>Б</Name><Nodes><Node><GUID>50</GUID></Node></Nodes></Fider></Fiders>"),
                    {"два узла с одним ключом 50", "в фидере «А» и в фидере «Б»"}, false},
        RefusedCase{"TwoLinesOfOneKey", nullptr,
                    WithFider("<Lines><Line><GUID>61</GUID></Line><Line><GUID>61</GUID><Kpl>2</Kpl></Line></Lines>"),
                    {"две линии с одним ключом 61"}, false},
        RefusedCase{"TwoBalanceGroupsOfOneKey", nullptr,
                    WithSections("<Balances><BalanceItem><Ident>1</Ident><TEXT>сети</TEXT></BalanceItem>"
                                 "<BalanceItem><Ident>1</Ident><TEXT>потребители</TEXT></BalanceItem></Balances>"),
                    {"разные балансовые группы с одним ключом 1", "Balances/BalanceItem"}, false},
        RefusedCase{"TwoPeriodsOfOneKey", nullptr,
                    WithSections("<Periods><PeriodItem><Ident>2</Ident><Name>2021</Name></PeriodItem>"
                                 "<PeriodItem><Ident>2</Ident><Name>2022</Name></PeriodItem></Periods>"),
                    {"разные периоды с одним ключом 2"}, false},
        RefusedCase{"TwoStructuresOfOneKey", nullptr,
                    WithSections("<Structures><Structure><Ident>3</Ident><Name>ВЛ</Name></Structure>"
                                 "<Structure><Ident>3</Ident><Name>КЛ</Name></Structure></Structures>"),
                    {"разные структуры с одним ключом 3"}, false},
        RefusedCase{"TwoSampleDatesOfOneKey", nullptr,
                    WithSections("<SampleDates><SampleDate><Ident>4</Ident><SampleDate1>01.01.2021</SampleDate1></SampleDate>"
                                 "<SampleDate><Ident>4</Ident><SampleDate1>01.02.2021</SampleDate1></SampleDate></SampleDates>"),
                    {"разные даты замеров с одним ключом 4"}, false},
        RefusedCase{"TwoConductorsOfOneKey", nullptr,
                    WithSections("<Reference><Provods><ProvodRef><Ident>11</Ident><Marka>АС-50</Marka></ProvodRef>"
                                 "<ProvodRef><Ident>11</Ident><Marka>АС-70</Marka></ProvodRef></Provods></Reference>"),
                    {"разные записи справочника Provods с одним ключом 11"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Files, FileReaderRefused,
    ::testing::Values(
        RefusedCase{"WrongRoot", "wrong_root.xml", {}, {"не является файлом обмена", "«Storage»", "MOXStorage"}},
        RefusedCase{"LongRootNameIsCut",
                    nullptr,
                    kDeclaration + "<" + QByteArray(300, 'R') + "/>",
                    {"«" + std::string(59, 'R') + "…»"}},
        // 0x98 is the one byte windows-1251 leaves undefined.
        RefusedCase{"UndefinedWindows1251Byte",
                    "cp1251_undefined_byte.xml",
                    {},
                    {"байт 0x98", "смещении 91", "строка 3, столбец 33", "windows-1251"}},
        RefusedCase{"Windows1251BytesInAUtf8File",
                    "utf8_with_cp1251_bytes.xml",
                    {},
                    {"байт 0xD4", "смещении 94", "строка 4, столбец 11", "UTF-8"}},
        // Without a declaration a file is UTF-8.
        RefusedCase{"Windows1251BytesWithoutADeclaration",
                    nullptr,
                    "<MOXStorage><Fiders><Fider><Name>\xD4</Name></Fider></Fiders></MOXStorage>",
                    {"байт 0xD4", "строка 1, столбец 34", "UTF-8"}},
        RefusedCase{"TruncatedUtf8Character",
                    nullptr,
                    kDeclaration + "<MOXStorage><INFO><IDBD>\xD0",
                    {"байт 0xD0", "строка 2, столбец 25", "UTF-8"}},
        RefusedCase{"Utf8SurrogateHalf",
                    nullptr,
                    kDeclaration + "<MOXStorage><INFO><IDBD>\xED\xA0\x80</IDBD></INFO></MOXStorage>",
                    {"байт 0xED", "UTF-8"}},
        RefusedCase{"OverlongUtf8",
                    nullptr,
                    kDeclaration + "<MOXStorage><INFO><IDBD>\xC0\xBC</IDBD></INFO></MOXStorage>",
                    {"байт 0xC0", "UTF-8"}},
        RefusedCase{"UnsupportedEncoding", "koi8.xml", {}, {"«KOI8-R»", "не поддерживается"}},
        RefusedCase{"MarkAndDeclarationDisagree",
                    nullptr,
                    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\"?><MOXStorage/>",
                    {"UTF-8", "«windows-1251»"}},
        RefusedCase{"WideEncodingDeclaredInANarrowFile",
                    nullptr,
                    "<?xml version=\"1.0\" encoding=\"UTF-16\"?><MOXStorage/>",
                    {"«UTF-16»"}},
        RefusedCase{"UnreadableDeclaration",
                    nullptr,
                    "<?xml version=\"1.0\" encoding=windows-1251?><MOXStorage/>",
                    {"объявление XML"}},
        // A raw control character, and a zero byte that would end the text early.
        RefusedCase{"ControlCharacter",
                    nullptr,
                    kDeclaration + "<MOXStorage><INFO><IDBD>a\x01</IDBD></INFO></MOXStorage>",
                    {"символ U+0001", "строка 2, столбец 26"}},
        RefusedCase{"ZeroByteAfterTheRoot",
                    nullptr,
                    kDeclaration + QByteArray("<MOXStorage/>\0<Fiders/>", 23),
                    {"символ U+0000", "смещении 52"}},
        RefusedCase{"NotWellFormed",
                    nullptr,
                    kDeclaration + "<MOXStorage>\n  <Fiders><Fider></Fiders>\n</MOXStorage>",
                    {"не является документом XML", "закрывающий тег", "строка 3"}},
        RefusedCase{"Empty", nullptr, "", {"нет корневого элемента"}},
        // A long faulty value is quoted cut.
        RefusedCase{"LongBadValueIsCut",
                    nullptr,
                    kDeclaration + "<MOXStorage><Fiders><Fider><Unom>" + QByteArray(5000, 'x') + "</Unom></Fider></Fiders></MOXStorage>",
                    {"Fider/Unom", "«" + std::string(59, 'x') + "…»"},
                    false},
        // Outside the root only blanks, comments and processing instructions may stand; the parser
        // takes the last byte of its text away, which must not hide a last character.
        RefusedCase{"TextAfterTheRoot", nullptr, kDeclaration + "<MOXStorage/>\n  x", {"текст после корневого элемента", "строка 3, столбец 3"}},
        RefusedCase{"TextAfterTheRootAndALineEnd", nullptr, kDeclaration + "<MOXStorage/>\r\n  x", {"текст после корневого элемента", "строка 3, столбец 3"}},
        RefusedCase{"OneCharacterAfterTheRoot", nullptr, kDeclaration + "<MOXStorage/>x", {"текст после корневого элемента", "строка 2, столбец 14"}},
        RefusedCase{"GreaterThanAfterTheRoot", nullptr, kDeclaration + "<MOXStorage/>>", {"текст после корневого элемента", "строка 2, столбец 14"}},
        RefusedCase{"CdataAfterTheRoot", nullptr, kDeclaration + "<MOXStorage/><![CDATA[x]]>", {"текст после корневого элемента", "строка 2, столбец 14"}},
        RefusedCase{"TextBeforeTheRoot", nullptr, kDeclaration + "\n x<MOXStorage/>", {"текст перед корневым элементом", "строка 3, столбец 2"}},
        RefusedCase{"SecondElementAfterTheRoot",
                    nullptr,
                    kDeclaration + "<MOXStorage/>\n<Fiders><Fider><GUID>5</GUID></Fider></Fiders>",
                    {"ещё один элемент «Fiders»", "строка 3, столбец 1"}},
        RefusedCase{"DoctypeAfterTheRoot",
                    nullptr,
                    kDeclaration + "<MOXStorage/><!DOCTYPE MOXStorage>",
                    {"объявление типа документа после корневого элемента", "строка 2, столбец 14"}},
        RefusedCase{"DeclarationNotFirst",
                    nullptr,
                    "<!-- c --><?xml version=\"1.0\"?><MOXStorage/>",
                    {"объявление XML не в начале документа", "строка 1, столбец 11"}},
        // References: each names a character or an entity the document defines.
        RefusedCase{"UndefinedEntity", nullptr, WithIdbd("a&foo;"), {"необъявленную сущность «&foo;»", "строка 2, столбец 26"}},
        RefusedCase{"UndefinedEntityInAWindows1251File",
                    nullptr,
                    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<MOXStorage><INFO><IDBD>\xD4&foo;</IDBD></INFO></MOXStorage>",
                    {"необъявленную сущность «&foo;»", "строка 2, столбец 26"}},
        RefusedCase{"UndefinedEntityBesideANestedElement", nullptr, WithIdbd("a<b/>c&x;"), {"необъявленную сущность «&x;»", "строка 2, столбец 31"}},
        RefusedCase{"LoneAmpersand", nullptr, WithIdbd("a & b"), {"знак «&» не начинает ссылку", "строка 2, столбец 27"}},
        RefusedCase{"ReferenceWithoutSemicolon", nullptr, WithIdbd("&amp b"), {"знак «&»", "строка 2, столбец 25"}},
        RefusedCase{"ReferenceSplitByAComment", nullptr, WithIdbd("&am<!-- -->p;"), {"знак «&»", "строка 2, столбец 25"}},
        RefusedCase{"EmptyCharacterReference", nullptr, WithIdbd("&#;"), {"знак «&»", "строка 2, столбец 25"}},
        RefusedCase{"UpperCaseHexReference", nullptr, WithIdbd("&#X41;"), {"знак «&»", "строка 2, столбец 25"}},
        RefusedCase{"ReferenceToZero", nullptr, WithIdbd("1&#0;"), {"«&#0;»", "U+0000", "строка 2, столбец 26"}},
        RefusedCase{"ReferenceToAControlCharacter", nullptr, WithIdbd("&#x1;"), {"U+0001", "строка 2, столбец 25"}},
        RefusedCase{"ReferenceToASurrogate", nullptr, WithIdbd("&#xD800;"), {"U+D800", "строка 2, столбец 25"}},
        RefusedCase{"ReferenceToANonCharacter", nullptr, WithIdbd("&#65534;"), {"U+FFFE", "строка 2, столбец 25"}},
        RefusedCase{"ReferenceBeyondUnicode", nullptr, WithIdbd("&#x110000;"), {"вне Юникода", "строка 2, столбец 25"}},
        RefusedCase{"ReferenceOfManyDigits", nullptr, WithIdbd("&#99999999999999999999999;"), {"вне Юникода", "строка 2, столбец 25"}},
        RefusedCase{"UndefinedEntityInAnAttribute", nullptr, kDeclaration + "<MOXStorage note=\"&x;\"/>", {"необъявленную сущность «&x;»", "строка 2, столбец 19"}},
        // Entities of the document type declaration: external and parameter entities are never read,
        // and expansion stays within its budget. A fault inside an entity is reported where the
        // document refers to it.
        RefusedCase{"ExternalEntityIsNotRead", "entity.xml", {}, {"внешнюю сущность «&secret;»", "внешние сущности не читаются", "строка 7, столбец 38"}},
        RefusedCase{"UndefinedEntityBesideAnExternalSubset",
                    nullptr,
                    WithIdbd("&company;", "<!DOCTYPE MOXStorage SYSTEM \"moxstorage.dtd\">"),
                    {"необъявленную сущность «&company;»", "внешнее подмножество DTD не читается", "строка 3, столбец 25"}},
        RefusedCase{"ParameterEntityReference",
                    nullptr,
                    WithIdbd("1", "<!DOCTYPE MOXStorage [<!ENTITY % p \"x\"> %p;]>"),
                    {"параметрическую сущность «%p;»", "строка 2, столбец 41"}},
        RefusedCase{"ParameterEntityInAnEntityValue",
                    nullptr,
                    WithIdbd("1", "<!DOCTYPE MOXStorage [<!ENTITY a \"%p;\">]>"),
                    {"параметрическую сущность «%p;»", "строка 2, столбец 35"}},
        RefusedCase{"LoneAmpersandInAnEntityValue",
                    nullptr,
                    WithIdbd("1", "<!DOCTYPE MOXStorage [<!ENTITY a \"x & y\">]>"),
                    {"знак «&»", "строка 2, столбец 37"}},
        RefusedCase{"UnknownDeclaration", nullptr, WithIdbd("1", "<!DOCTYPE MOXStorage [<!FOO>]>"), {"ошибка в объявлении типа документа", "строка 2, столбец 23"}},
        RefusedCase{"EntityWithMarkup",
                    nullptr,
                    WithIdbd("&m;", "<!DOCTYPE MOXStorage [<!ENTITY m \"<b>1</b>\">]>"),
                    {"содержит разметку", "строка 3, столбец 25"}},
        RefusedCase{"UndefinedEntityInsideAnEntity",
                    nullptr,
                    WithIdbd("1&a;", "<!DOCTYPE MOXStorage [<!ENTITY a \"&nope;\">]>"),
                    {"необъявленную сущность «&nope;»", "строка 3, столбец 26"}},
        RefusedCase{"RecursiveEntities",
                    nullptr,
                    WithIdbd("&a;", "<!DOCTYPE MOXStorage [<!ENTITY a \"x&b;\"><!ENTITY b \"&a;\">]>"),
                    {"сущность «&a;» ссылается сама на себя", "строка 3, столбец 25"}},
        RefusedCase{"BillionLaughs", nullptr, WithIdbd("&l10;", Laughs()), {"раскрытие сущностей даёт больше", "строка 3, столбец 25"}},
        RefusedCase{"EntitiesNestedTooDeep", nullptr, WithIdbd("&e20;", DeepEntities()), {"вложены глубже 16", "строка 3, столбец 25"}},
        // A value that cannot be read is quoted whole, as joined.
        RefusedCase{"BadValueIsQuotedWhole",
                    nullptr,
                    kDeclaration + "<MOXStorage><Fiders><Fider><Unom>1<!-- c -->x&amp;</Unom></Fider></Fiders></MOXStorage>",
                    {"Fider/Unom", "«1x&»"},
                    false},
        RefusedCase{"LongBadReferenceValueIsCut",
                    nullptr,
                    kDeclaration + "<MOXStorage><Reference><Provods><ProvodRef><Ident>" + QByteArray(5000, '9')
                        + "</Ident></ProvodRef></Provods></Reference></MOXStorage>",
                    {"Ident", "«" + std::string(59, '9') + "…»"},
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// The node-links file is an exchange document too.
TEST_F(FileReaderBadFiles, ANodeLinksFileOfAnotherRootIsRefused)
{
    all.GUIDEx.AddItem(101, 7);
    ui.fileAnswers.push_back(Fixture("wrong_root.xml"));
    EXPECT_THROW(ReadExXML(all), ExchangeFormatError);
    EXPECT_EQ(all.GUIDEx.FindMOX(7), 101);
}

// Files read as they are meant ----------------------------------------------------------------------

// The same row twice is one row: a conductor that lines of both voltages use is listed twice.
TEST_F(FileReaderBadFiles, TheSameRowTwiceIsOneRow)
{
    const QByteArray balance = "<BalanceItem><Ident>1</Ident><TEXT>сети</TEXT></BalanceItem>";
    const QByteArray period = "<PeriodItem><Ident>2</Ident><Name>2021</Name></PeriodItem>";
    const QByteArray structure = "<Structure><Ident>3</Ident><Name>ВЛ</Name><ShortName>ВЛ</ShortName></Structure>";
    const QByteArray date = "<SampleDate><Ident>4</Ident><SampleDate1>01.01.2021</SampleDate1><PeriodIdent>2</PeriodIdent></SampleDate>";
    const QByteArray conductor = "<ProvodRef><Ident>11</Ident><Marka>АС-50</Marka><R0>0.6</R0></ProvodRef>";
    ASSERT_TRUE(ReadXML(all, Written(WithSections("<Balances>" + balance + balance + "</Balances><Periods>" + period + period
                                                  + "</Periods><Structures>" + structure + structure + "</Structures><SampleDates>"
                                                  + date + date + "</SampleDates><Reference><Provods>" + conductor + conductor
                                                  + "</Provods></Reference>"))));
    EXPECT_EQ(all.CountBalances(), 1);
    EXPECT_EQ(all.CountPeriods(), 1);
    EXPECT_EQ(all.CountStructures(), 1);
    EXPECT_EQ(all.CountSampleDates(), 1);
    EXPECT_EQ(all.Reference.Provods().Count(), 1);
    EXPECT_TRUE(all.ReadLeftOut().isEmpty());
}

TEST_F(FileReaderBadFiles, AWindows1251FileKeepsItsCyrillicNames)
{
    ASSERT_TRUE(ReadXML(all, Fixture("cp1251.xml")));
    EXPECT_EQ(all.IDBD, QStringLiteral("Сетевая база №1"));
    ASSERT_EQ(all.CountOwnersRead(), 1);
    EXPECT_EQ(all.OwnerRead(0)->Name, QStringLiteral("Энергосбыт «Юг»"));
    ASSERT_EQ(all.CountBalances(), 1);
    EXPECT_EQ(all.Balance(0)->Text, QStringLiteral("основной"));
    ASSERT_EQ(all.Reference.Provods().Count(), 1);
    EXPECT_EQ(static_cast<RefClasses::TProvod*>(all.Reference.Provods().Item(0))->Marka, QStringLiteral("АС-70"));
    ASSERT_EQ(all.CountFiders(), 1);
    EXPECT_EQ(all.Fider(0)->Name, QStringLiteral("Фидер «Ёлочка»"));
    EXPECT_DOUBLE_EQ(all.Fider(0)->Unom, 10.5);
    ASSERT_EQ(all.Fider(0)->CountNodes(), 1);
    EXPECT_EQ(all.Fider(0)->NodeAt(0)->Node().si.Name, QStringLiteral("ТП-1 — Щёкино"));
}

// The same small file in each encoding that is read.
struct EncodedCase {
    const char* name;
    QByteArray start;      // byte-order mark or nothing
    const char* declared;  // the declaration's encoding, or nullptr for no declaration
    QByteArray (*encode)(const QString&);
};
void PrintTo(const EncodedCase& c, std::ostream* out) { *out << c.name; }

QByteArray Utf16LE(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}
QByteArray Utf16BE(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text)
        bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    return bytes;
}
QByteArray Utf32LE(const QString& text)
{
    QByteArray bytes;
    for (char32_t c : text.toUcs4())
        bytes.append(char(c & 0xFF)).append(char((c >> 8) & 0xFF)).append(char((c >> 16) & 0xFF)).append(char(c >> 24));
    return bytes;
}
QByteArray Latin1(const QString& text) { return text.toLatin1(); }

class FileReaderEncodings : public FileReaderBadFiles, public ::testing::WithParamInterface<EncodedCase> {};

TEST_P(FileReaderEncodings, ReadTheSameNames)
{
    const EncodedCase& c = GetParam();
    const bool latin = c.encode == &Latin1;
    const QString name = latin ? QStringLiteral("Zürich") : QStringLiteral("Фидер 𝔽 «Ёлка»");
    // A comment and a reference in the name: the text is read as XML in every encoding.
    QString text = QStringLiteral("<MOXStorage><Fiders><Fider><GUID>5</GUID><Name>%1<!-- c -->&#x21;</Name></Fider></Fiders></MOXStorage>")
                       .arg(name);
    if (c.declared)
        text.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QLatin1String(c.declared)));
    ASSERT_TRUE(ReadXML(all, Written(c.start + c.encode(text))));
    ASSERT_EQ(all.CountFiders(), 1);
    EXPECT_EQ(all.Fider(0)->Name, name + QLatin1Char('!'));
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, FileReaderEncodings,
    ::testing::Values(EncodedCase{"Utf8WithMark", "\xEF\xBB\xBF", "UTF-8", [](const QString& t) { return t.toUtf8(); }},
                      EncodedCase{"Utf8Undeclared", "", nullptr, [](const QString& t) { return t.toUtf8(); }},
                      EncodedCase{"Utf16LEWithMark", "\xFF\xFE", "UTF-16", &Utf16LE},
                      EncodedCase{"Utf16BEWithoutMark", "", "UTF-16", &Utf16BE},
                      EncodedCase{"Utf32LEWithMark", QByteArray("\xFF\xFE\0\0", 4), "UTF-32", &Utf32LE},
                      EncodedCase{"Latin1", "", "ISO-8859-1", &Latin1}),
    [](const auto& info) { return std::string(info.param.name); });

// A value is the element's whole text: the text around comments and processing instructions, the
// content of CDATA sections and the blanks between them join, references are resolved, the entities of
// the document type declaration expanded and line ends made "\n".
struct TextCase {
    const char* name;
    QByteArray prolog; // between the declaration and the root
    QByteArray fiderName;
    QByteArray unom;
    QString expectedName;
    double expectedUnom;
    QByteArray epilog = {}; // after the root
};
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class FileReaderText : public FileReaderBadFiles, public ::testing::WithParamInterface<TextCase> {};

// Each file is read as well with a comment after its root, which has the reader walk the tree.
TEST_P(FileReaderText, ReadsTheWholeValue)
{
    const TextCase& c = GetParam();
    const QByteArray bytes = kDeclaration + c.prolog + "<MOXStorage><Fiders><Fider><GUID>5</GUID><Name>" + c.fiderName
                             + "</Name><Unom>" + c.unom + "</Unom></Fider></Fiders></MOXStorage>" + c.epilog;
    for (const QByteArray& file : {bytes, bytes + "<!-- a comment after the root -->"}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(ReadXML(all, Written(file)));
        ASSERT_EQ(all.CountFiders(), 1);
        EXPECT_EQ(all.Fider(0)->Name, c.expectedName);
        EXPECT_DOUBLE_EQ(all.Fider(0)->Unom, c.expectedUnom);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileReaderText,
    ::testing::Values(
        TextCase{"CommentInsideANumber", {}, "Ф-5", "1<!-- c -->0.5", QStringLiteral("Ф-5"), 10.5},
        TextCase{"ProcessingInstructionInsideANumber", {}, "Ф", "39<?note x?>77.247", QStringLiteral("Ф"), 3977.247},
        TextCase{"CdataJoinsTheText", {}, "Ф<![CDATA[<5>]]>-1", "<![CDATA[1]]>0<![CDATA[.5]]>", QStringLiteral("Ф<5>-1"), 10.5},
        TextCase{"CdataIsNotResolved", {}, "<![CDATA[a &amp; b]]>", "10", QStringLiteral("a &amp; b"), 10},
        // Blanks between markup belong to the text; blanks alone are no text, as without markup.
        TextCase{"BlanksBetweenMarkup", {}, " <!--c-->a <?p?> <![CDATA[b]]> <!--d--> ", "10", QStringLiteral(" a  b  "), 10},
        TextCase{"BlanksAloneAreNoText", {}, " <!-- c --> ", "10", QString(), 10},
        TextCase{"LineEnds", {}, "a\r\nb\rc<![CDATA[\r\nd]]>", "10", QStringLiteral("a\nb\nc\nd"), 10},
        TextCase{"LineEndsInAPlainFile", {}, "a\r\nb\rc", "10\r\n", QStringLiteral("a\nb\nc"), 10},
        TextCase{"CharacterReferences", {}, "&#1060;&#x438;&lt;&gt;&amp;&quot;&apos;&#x1F600;", "1&#48;.&#x35;",
                 QStringLiteral("Фи<>&\"'😀"), 10.5},
        TextCase{"EntitiesOfTheDoctype",
                 "<!DOCTYPE MOXStorage [\n<!ENTITY f \"Фидер\">\n<!ENTITY n \"&f; &#8470;5\">\n<!ENTITY half '.5'>\n]>\n",
                 "&n; &f;",
                 "10&half;",
                 QStringLiteral("Фидер №5 Фидер"),
                 10.5},
        // The first declaration of a name counts; the predefined entities keep their meaning; a character
        // reference in an entity's value is resolved when the entity is declared, so "&#38;#60;" is "<".
        TextCase{"FirstDeclarationAndPredefinedEntities",
                 "<!DOCTYPE MOXStorage [<!ENTITY u \"10\"><!ENTITY u \"20\"><!ENTITY amp \"x\"><!ENTITY lt2 \"&#38;#60;\">]>",
                 "&amp;&lt2;",
                 "&u;",
                 QStringLiteral("&<"),
                 10},
        // An external subset, declarations of other kinds, a parameter entity and an unparsed entity that
        // nothing refers to: none of them is read.
        TextCase{"DeclarationsNothingRefersTo",
                 "<!DOCTYPE MOXStorage SYSTEM \"moxstorage.dtd\" [<!ELEMENT MOXStorage ANY><!ATTLIST Fider a CDATA \"x>y\">"
                 "<!NOTATION gif SYSTEM \"gif\"><!ENTITY % p \"x\"><!ENTITY pic SYSTEM \"p.gif\" NDATA gif><!-- ] --><?pi ]>?>]>",
                 "Ф",
                 "10",
                 QStringLiteral("Ф"),
                 10},
        TextCase{"MarkupAroundTheRoot", "<!-- c --><?pi x?>\n", "Ф", "10", QStringLiteral("Ф"), 10, "\n<!-- end --> <?pi?>\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Attributes are no values, but their references are resolved as well.
TEST_F(FileReaderBadFiles, AttributesWithReferencesAreRead)
{
    ASSERT_TRUE(ReadXML(all, Written(kDeclaration + "<MOXStorage note=\"a&amp;b&#10;\r\n\"><Fiders><Fider kind='&quot;'><GUID>5</GUID>"
                                                    "</Fider></Fiders></MOXStorage>")));
    EXPECT_EQ(all.CountFiders(), 1);
}

// Reference books and node-links files take whole values too.
TEST_F(FileReaderBadFiles, ReferenceBooksAndNodeLinksReadWholeValues)
{
    ASSERT_TRUE(ReadXML(all, Written(kDeclaration + "<MOXStorage><Reference><Provods><ProvodRef><Ident>1<!-- -->1</Ident>"
                                                    "<Marka>&#1040;С-<![CDATA[70]]></Marka></ProvodRef></Provods></Reference></MOXStorage>")));
    ASSERT_EQ(all.Reference.Provods().Count(), 1);
    const auto& provod = static_cast<RefClasses::TProvod&>(*all.Reference.Provods().Item(0));
    EXPECT_EQ(provod.GUID(), 11);
    EXPECT_EQ(provod.Marka, QStringLiteral("АС-70"));

    TGUIDEx links;
    LoadNodeLinks(links, Written(kDeclaration + "<MOXStorage><MOXConnection><MOXCon_Item><MOXGUID>1<!-- -->01</MOXGUID>"
                                                "<OUTGUID>&#55;</OUTGUID></MOXCon_Item></MOXConnection></MOXStorage>"));
    EXPECT_EQ(links.FindMOX(7), 101);
}

// An element of another name where an item of a list is expected is no item: it is passed over, however
// unreadable its content.
TEST_F(FileReaderBadFiles, ListsReadOnlyTheItemsOfTheirName)
{
    ASSERT_TRUE(ReadXML(all, Fixture("unknown_elements.xml")));
    EXPECT_EQ(all.CountOwnersRead(), 1);
    EXPECT_EQ(all.CountBalances(), 1);
    EXPECT_EQ(all.CountStructures(), 1);
    EXPECT_EQ(all.CountSampleDates(), 1);
    EXPECT_EQ(all.CountPeriods(), 1);
    ASSERT_EQ(all.CountFiders(), 1);
    const TFiderClass& fider = *all.Fider(0);
    ASSERT_EQ(fider.CountNodes(), 1);
    EXPECT_EQ(fider.NodeAt(0)->Node().si.GUID, 50);
    ASSERT_EQ(fider.CountLines(), 1);
    EXPECT_EQ(fider.LineAt(0)->Line().si.GUID, 60);
    ASSERT_EQ(fider.LineAt(0)->Line().DLinesCount(), 1);
    EXPECT_EQ(fider.LineAt(0)->Line().DLine(0)->Provod, 11);
    ASSERT_EQ(fider.CountSamples(), 1);
    EXPECT_DOUBLE_EQ(fider.SampleAt(0)->Sample().P, 1.5);
    EXPECT_EQ(fider.Rezults().PResultsCount(), 1);
    ASSERT_EQ(all.ExLines().ExLinesCount(), 1);
    EXPECT_EQ(all.ExLines().ExLine(0)->GUID2, 900);
    ASSERT_EQ(all.LVFiderCount(), 1);
    const TLVFider& lv = *all.LVFider(0);
    EXPECT_EQ(lv.CountNodes(), 1);
    EXPECT_EQ(lv.CountLines(), 1);
    EXPECT_EQ(lv.Results.WResultsCount(), 1);
    // Nothing the passed-over elements name is missed by the check.
    EXPECT_TRUE(all.ErrList().isEmpty()) << all.ErrList().join(QLatin1Char('|')).toStdString();
}

// Elements nested far deeper than any exchange file nests them: the reference books are still found
// below the "Reference" element, and the read ends as a read does.
TEST_F(FileReaderBadFiles, DeepNestingIsReadWithoutExhaustingTheStack)
{
    constexpr int kDepth = 200000;
    QByteArray bytes = kDeclaration + "<MOXStorage><Reference>";
    bytes += QByteArray("<a>").repeated(kDepth);
    bytes += "<Provods><ProvodRef><Ident>11</Ident></ProvodRef></Provods>";
    bytes += QByteArray("</a>").repeated(kDepth);
    bytes += "</Reference><Fiders><Fider><GUID>5</GUID><Notes>" + QByteArray("<b>").repeated(kDepth)
             + QByteArray("</b>").repeated(kDepth) + "</Notes></Fider></Fiders></MOXStorage>";
    ASSERT_TRUE(ReadXML(all, Written(bytes)));
    EXPECT_EQ(all.Reference.Provods().Count(), 1);
    ASSERT_EQ(all.CountFiders(), 1);
    EXPECT_EQ(all.Fider(0)->GUID(), 5);
}

} // namespace
