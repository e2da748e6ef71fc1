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
    QString Written(const QByteArray& bytes)
    {
        const QString path = folder.filePath(QStringLiteral("file.xml"));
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

TEST_P(FileReaderRefused, WithOneLineThatSaysWhyAndWhere)
{
    const QString path = GetParam().fixture ? Fixture(GetParam().fixture) : Written(GetParam().bytes);
    try {
        ReadXML(all, path);
        FAIL() << "read without an error";
    } catch (const ExchangeFormatError& error) {
        const QString message = error.message();
        EXPECT_EQ(message.contains(path), GetParam().namesFile) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1Char('\n'))) << message.toStdString();
        for (const std::string& part : GetParam().message)
            EXPECT_TRUE(message.contains(QString::fromStdString(part))) << message.toStdString() << "\nlacks: " << part;
    }
    EXPECT_EQ(all.CountFiders(), 0);
    EXPECT_TRUE(ui.messages.empty());
}

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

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
    QString text = QStringLiteral("<MOXStorage><Fiders><Fider><GUID>5</GUID><Name>%1</Name></Fider></Fiders></MOXStorage>").arg(name);
    if (c.declared)
        text.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QLatin1String(c.declared)));
    ASSERT_TRUE(ReadXML(all, Written(c.start + c.encode(text))));
    ASSERT_EQ(all.CountFiders(), 1);
    EXPECT_EQ(all.Fider(0)->Name, name);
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
