// Reading exchange files and node-links files: small hand-written files, each showing one rule of the
// reader (tests/exchange/files), and a few bad values written on the spot.
#include "exchange/FileReader.h"

#include "common/DecimalSeparator.h"
#include "exchange/ExchangeFile.h"

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace {

// Joins the MOX_TEST_FILES directory with a fixture name. The name is converted as Latin-1, so
// fixture names must be plain ASCII. The Tarix and second-file tests compare the reader's stored
// path with this result, so those comparisons rely on the reader keeping the path exactly as it
// was given.
QString Fixture(const char* name) { return QStringLiteral(MOX_TEST_FILES "/") + QString::fromLatin1(name); }

// Each test gets a fresh fixture: a scripted interaction that records what the reader shows, a
// separator scope, and an empty store for the reader to fill. State carries over only inside a
// test that reads several files into the same store.
class FileReaderTest : public ::testing::Test {
protected:
    // Holds every message, error-list window and file dialog raised during the test. It also holds
    // the answers queued in fileAnswers, which the links-file tests use as the file the dialog
    // returns.
    ScriptedInteraction ui;
    DecimalSeparatorScope separator; // the reader leaves the file's separator in force
    // The store every read fills. The Options flags and SilentMode set in SetUp decide which parts
    // of a file are taken and whether the reference check opens a window.
    TALLFiders all;

    void SetUp() override
    {
        // Every test starts from the point, so a separator test can tell the separator the file
        // set apart from the one already in force.
        SetDecimalSeparator(QLatin1Char('.'));
        // Options is a flag set. The export-window test removes flXML_Read and adds flXML_Write to
        // show what changes without it.
        Include(all.Options, flXML_Read); // as the import window reads
        all.SilentMode = true;            // the check's window only where a test looks at it
    }

    // An ASSERT inside a void helper only leaves the helper, so a failed read marks the test
    // failed but the calling test body keeps running. Any exception ReadXML throws passes through
    // to the test.
    void Read(const char* name) { ASSERT_TRUE(ReadXML(all, Fixture(name))); }

    // Shorthand for the load info of line index of feeder fider. Callers assert the line count
    // first, so the index is known to exist.
    const TACLineLoadInfo& Line(int fider, int index) const { return all.Fider(fider)->LineAt(index)->Line(); }
};

// Numbers and separators --------------------------------------------------------------------------

struct SeparatorCase {
    // Becomes the test's name suffix through the name generator below, so it must stay a valid
    // test-name identifier.
    const char* name;
    const char* file;
    char machine;   // the separator in force before reading
    char fromFile;  // the separator in force afterwards
};
// googletest finds this overload by argument-dependent lookup, because it sits in the same
// namespace as the struct. Failure output then shows the file and machine separator instead of raw
// bytes.
void PrintTo(const SeparatorCase& c, std::ostream* out) { *out << c.file << " read under '" << c.machine << "'"; }

class FileReaderSeparators : public FileReaderTest, public ::testing::WithParamInterface<SeparatorCase> {};

// Unom is 10.5 in both fixtures, so the value only comes out right if the reader uses the file's
// separator. This holds whatever separator the machine had before the read.
TEST_P(FileReaderSeparators, RealsAreReadWithTheFilesSeparatorWhichStaysInForce)
{
    // Overrides the point set in SetUp, so the read starts under the case's machine separator.
    SetDecimalSeparator(QLatin1Char(GetParam().machine));
    Read(GetParam().file);
    ASSERT_EQ(all.CountFiders(), 1);
    EXPECT_DOUBLE_EQ(all.Fider(0)->Unom, 10.5);
    // After the read, the separator in force is the file's. For example, comma.xml read under '.'
    // leaves ',' in force.
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(GetParam().fromFile));
}

// Covers both files under both separators, plus a file naming a separator that is neither point
// nor comma.
INSTANTIATE_TEST_SUITE_P(Files, FileReaderSeparators,
                         ::testing::Values(SeparatorCase{"CommaFileOnPointMachine", "comma.xml", '.', ','},
                                           SeparatorCase{"CommaFileOnCommaMachine", "comma.xml", ',', ','},
                                           SeparatorCase{"PointFileOnCommaMachine", "point.xml", ',', '.'},
                                           SeparatorCase{"PointFileOnPointMachine", "point.xml", '.', '.'},
                                           // anything but "." selects the comma
                                           SeparatorCase{"OtherSeparatorMeansComma", "other_separator.xml", '.', ','}),
                         [](const auto& info) { return std::string(info.param.name); });

// A value its field cannot take ends the read with a message that names the element and the text.
struct BadValueCase {
    const char* name;
    // Written verbatim between the MOXStorage tags of a minimal document with no other content.
    const char* body;    // inside MOXStorage
    // A substring the error message must contain, usually the element path as the reader reports
    // it.
    const char* element; // expected in the message
    const char* text;    // expected in the message
};
// Prints the body so a failing case shows exactly the XML it wrote.
void PrintTo(const BadValueCase& c, std::ostream* out) { *out << c.body; }

class FileReaderBadValues : public FileReaderTest, public ::testing::WithParamInterface<BadValueCase> {};

// Each case writes its own one-off file, so a single bad value can be checked without a fixture
// file. The temporary directory and the file are removed when folder goes out of scope at the end
// of the test.
TEST_P(FileReaderBadValues, RaiseAClearFormatError)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bad.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The header declares UTF-8 and the body bytes are written as they stand. Cyrillic text in a
    // body therefore reaches the reader in the source file's encoding, which must be UTF-8.
    file.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MOXStorage>") + GetParam().body + "</MOXStorage>");
    // Closing flushes the bytes to disk before ReadXML opens the same path.
    file.close();
    try {
        // Returning normally, with either true or false, counts as a failure. Only
        // ExchangeFormatError is caught, so any other exception type escapes to googletest as an
        // uncaught exception.
        ReadXML(all, path);
        FAIL() << "no error for " << GetParam().body;
    } catch (const ExchangeFormatError& error) {
        // Both checks stream the full message on failure, so a wrong wording can be seen without a
        // debugger.
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(GetParam().element))) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(GetParam().text))) << error.message().toStdString();
    }
}

// Each case refuses one value of a different kind. The cases are a key that is not an integer, an
// empty parent key, a real in an integer field, and a number too large for its field. They also
// include a point value in a file that declares the comma, a comma value in a file with no
// declared separator (the point being in force from SetUp), "inf", the impossible date 31.02, a
// result item, a low-voltage node key, an empty link end, and a nested element where text is
// expected. The empty and nested cases are matched by a word of the message rather than by the
// value.
INSTANTIATE_TEST_SUITE_P(
    Elements, FileReaderBadValues,
    ::testing::Values(
        BadValueCase{"OwnerKey", "<Owners><OwnerItem><GUID>12a</GUID></OwnerItem></Owners>", "Owners/OwnerItem/GUID",
                     "12a"},
        BadValueCase{"EmptyOwnerParent", "<Owners><OwnerItem><OwnerGUID/></OwnerItem></Owners>", "OwnerGUID",
                     "Пустое"},
        BadValueCase{"RealInAnIntegerField", "<Fiders><Fider><Nodes><Node><X>12.5</X></Node></Nodes></Fider></Fiders>",
                     "Node/X", "12.5"},
        BadValueCase{"OutsideASmallField",
                     "<Fiders><Fider><Nodes><Node><deltaX>40000</deltaX></Node></Nodes></Fider></Fiders>", "deltaX",
                     "40000"},
        BadValueCase{"OtherSeparator",
                     "<INFO><DecimalSeparator>,</DecimalSeparator></INFO><Fiders><Fider><Unom>10.5</Unom></Fider></Fiders>",
                     "Fider/Unom", "10.5"},
        BadValueCase{"CommaInAPointFile",
                     "<Fiders><Fider><Samples><Sample><P>1,5</P></Sample></Samples></Fider></Fiders>", "Sample/P", "1,5"},
        BadValueCase{"NotANumber", "<Fiders><Fider><Unom>inf</Unom></Fider></Fiders>", "Unom", "inf"},
        BadValueCase{"NoSuchDate", "<SampleDates><SampleDate><SampleDate1>31.02.2021</SampleDate1></SampleDate></SampleDates>",
                     "SampleDate1", "31.02.2021"},
        BadValueCase{"ResultItem",
                     "<Fiders><Fider><Results><PResults><Result><dP>x</dP></Result></PResults></Results></Fider></Fiders>",
                     "Result/dP", "x"},
        BadValueCase{"LVNodeKey", "<LVFiders><LVFider><LVNodes><LVNode><GUID>--1</GUID></LVNode></LVNodes></LVFider></LVFiders>",
                     "LVNode/GUID", "--1"},
        BadValueCase{"EmptyLinkEnd", "<ExLines><ExLine><Node1></Node1></ExLine></ExLines>", "ExLine/Node1", "Пустое"},
        BadValueCase{"NestedInsteadOfName", "<Fiders><Fider><Name><b>Ф</b></Name></Fider></Fiders>", "Fider/Name",
                     "вложенные"}),
    [](const auto& info) { return std::string(info.param.name); });

// A malformed file and a missing file both have to throw. A missing file is not reported by
// ReadXML returning false.
class FileReaderUnreadable : public FileReaderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FileReaderUnreadable, RaisesAFormatError)
{
    EXPECT_THROW(ReadXML(all, Fixture(GetParam())), ExchangeFormatError);
}

// The name generator goes by index, so the order of the two values must match the two names.
INSTANTIATE_TEST_SUITE_P(Files, FileReaderUnreadable, ::testing::Values("malformed.xml", "no_such_file.xml"),
                         [](const auto& info) { return info.index == 0 ? "Malformed" : "Missing"; });

// Every field lands where it belongs -----------------------------------------------------------------

TEST_F(FileReaderTest, EveryElementOfAFeederAndItsLowVoltageLineReachesItsField)
{
    // One fixture gives a distinct value for each field it checks, so a field read into the wrong
    // member shows up here. A field added to the reader is only covered if feeder.xml gives it a
    // value and this test checks it.
    Read("feeder.xml");
    EXPECT_EQ(all.IDBD, QStringLiteral("SRC-1"));
    ASSERT_EQ(all.CountBalances(), 2);
    EXPECT_EQ(all.Balance(0)->Text, QStringLiteral("основной"));
    ASSERT_EQ(all.CountStructures(), 1);
    EXPECT_EQ(all.Structure(0)->ShortName, QStringLiteral("ВЛ"));
    ASSERT_EQ(all.CountPeriods(), 1);
    EXPECT_EQ(all.Period(0)->Name, QStringLiteral("2021"));
    ASSERT_EQ(all.CountSampleDates(), 1);
    const TSampleDate& date = *all.SampleDate(0);
    EXPECT_EQ(date.SampleDate1, QDateTime(QDate(2021, 1, 1), QTime(0, 0)));
    EXPECT_EQ(date.SampleDate2, QDateTime(QDate(2021, 1, 31), QTime(23, 0)));
    EXPECT_EQ(date.Period.Ident, 2);

    ASSERT_EQ(all.CountFiders(), 1);
    const TFiderClass& fider = *all.Fider(0);
    EXPECT_EQ(fider.GUID(), 5);
    EXPECT_EQ(fider.Name, QStringLiteral("Ф-5"));
    EXPECT_EQ(fider.Dkor, QDateTime(QDate(2021, 3, 15), QTime(8, 30)));
    EXPECT_EQ(fider.OwnerGUID, 4);
    EXPECT_DOUBLE_EQ(fider.Unom, 10.5);

    ASSERT_EQ(fider.CountNodes(), 1);
    const TACNodeLoadInfo& node = fider.NodeAt(0)->Node();
    EXPECT_EQ(node.si.Name, QStringLiteral("ТП-1"));
    EXPECT_EQ(node.si.GUID, 50);
    // The single key read for the node fills both GUID and _GUID.
    EXPECT_EQ(node.si._GUID, 50);
    EXPECT_EQ(node.si.OwnerGUID, 5);
    EXPECT_EQ(node.si.TypeNode, 2);
    EXPECT_EQ(node.si.Balance.Ident, 1);
    EXPECT_EQ(node.info, QStringLiteral("узел"));
    EXPECT_EQ(node.si.TPType, 3);
    // The transformer value read from the file fills both Transf() and NewTransf.
    EXPECT_EQ(node.si.Transf(), 500);
    EXPECT_EQ(node.si.NewTransf, 500);
    EXPECT_EQ(node.ReferenceType, 4);
    EXPECT_DOUBLE_EQ(node.Unom, 0.4);
    EXPECT_EQ(node.LVNode, 0);
    EXPECT_EQ(node.si.X, 100);
    EXPECT_EQ(node.si.Y, 200);
    EXPECT_EQ(node.si.deltaX, -5);
    EXPECT_EQ(node.si.deltaY, 6);
    EXPECT_EQ(node.si.Rule, 7);
    EXPECT_EQ(node.si.Additional, 8);
    EXPECT_EQ(node.si.GenType, 9);
    EXPECT_DOUBLE_EQ(node.si.UnomGen, 6.3);
    EXPECT_DOUBLE_EQ(node.si.Qmin, -1.5);
    EXPECT_DOUBLE_EQ(node.si.Qmax, 2.5);

    ASSERT_EQ(fider.CountLines(), 1);
    const TACLineLoadInfo& line = Line(0, 0);
    EXPECT_EQ(line.si.GUID, 60);
    EXPECT_EQ(line.si.OwnerGUID, 5);
    EXPECT_EQ(line.info, QStringLiteral("линия"));
    EXPECT_EQ(line.si.State, 1);
    EXPECT_EQ(line.si.Kpl, 2);
    EXPECT_EQ(line.si.onBalance.Ident, 1);
    EXPECT_DOUBLE_EQ(line.si.Idop1, 265);
    EXPECT_DOUBLE_EQ(line.si.Idop2, 300.5);
    EXPECT_EQ(line.si.Structure.Ident, 3);
    EXPECT_EQ(line.si.DBB, QDateTime(QDate(2020, 2, 1), QTime(0, 0)));
    EXPECT_EQ(line.si.TabOrder, 4);
    EXPECT_EQ(line.si.node1, 50);
    EXPECT_EQ(line.si.node2, 51);
    EXPECT_EQ(line.si.Rule, 5);
    EXPECT_EQ(line.ReferenceType, 1);
    EXPECT_DOUBLE_EQ(line.si.LineLength, 1.25);
    EXPECT_EQ(line.si.Provod, 11);

    ASSERT_EQ(fider.CountSamples(), 1);
    const TSample& sample = fider.SampleAt(0)->Sample();
    EXPECT_EQ(sample.GUID, 50);
    // The sample is tied to its node by key. Its GUID of 50 matches node 50, and NodeParent points
    // at that node's own load info, not at a copy.
    EXPECT_EQ(sample.NodeParent, &fider.NodeAt(0)->Node());
    EXPECT_EQ(sample.SampleIdent, 1);
    EXPECT_EQ(sample.TypeOfSample, _PLoads);
    EXPECT_DOUBLE_EQ(sample.U, 10.2);
    EXPECT_DOUBLE_EQ(sample.P, 1.5);
    EXPECT_DOUBLE_EQ(sample.Q, 0.5);
    EXPECT_DOUBLE_EQ(sample.Wa, 100);
    EXPECT_DOUBLE_EQ(sample.Wr, 40);
    EXPECT_DOUBLE_EQ(sample.Kz, 0.7);
    EXPECT_DOUBLE_EQ(sample.Tau, 2000);
    EXPECT_DOUBLE_EQ(sample.Temperature, -10);
    EXPECT_DOUBLE_EQ(sample.T, 720);
    EXPECT_EQ(sample.LoadType, 2);
    EXPECT_DOUBLE_EQ(sample.Imax, 55);

    ASSERT_EQ(all.ExLines().ExLinesCount(), 1);
    EXPECT_EQ(all.ExLines().ExLine(0)->GUID1, 50);
    EXPECT_EQ(all.ExLines().ExLine(0)->GUID2, 900);
    EXPECT_EQ(all.ExLines().ExLine(0)->State, 1);
    EXPECT_EQ(all.ExLines().ExLine(0)->Fider2GUID, 0);

    ASSERT_EQ(all.LVFiderCount(), 1);
    const TLVFider& lv = *all.LVFider(0);
    EXPECT_EQ(lv.Name, QStringLiteral("ВЛ-0,4"));
    EXPECT_EQ(lv.Dkor, QDateTime(QDate(2021, 3, 1), QTime(0, 0)));
    EXPECT_EQ(lv.GUID, 100);
    // The low-voltage line's owner key 50 is the key of the feeder's node ТП-1.
    EXPECT_EQ(lv.OwnerGUID, 50);
    EXPECT_DOUBLE_EQ(lv.Unom, 0.4);

    ASSERT_EQ(lv.CountNodes(), 1);
    const TLVNode& lvNode = *lv.Node(0);
    EXPECT_EQ(lvNode.Name, QStringLiteral("опора"));
    EXPECT_EQ(lvNode.GUID, 101);
    EXPECT_EQ(lvNode.info, QStringLiteral("оп"));
    EXPECT_EQ(lvNode.onBalance, 2);
    EXPECT_EQ(lvNode.X, 10);
    EXPECT_EQ(lvNode.Y, 20);
    EXPECT_EQ(lvNode.deltaX, 3);
    EXPECT_EQ(lvNode.deltaY, 4);
    EXPECT_EQ(lvNode.Rule, 5);
    EXPECT_EQ(lvNode.Additional, 6);

    ASSERT_EQ(lv.CountLines(), 1);
    const TLVLine& lvLine = *lv.Line(0);
    EXPECT_EQ(lvLine.GUID, 110);
    EXPECT_EQ(lvLine.info, QStringLiteral("пролёт"));
    EXPECT_EQ(lvLine.provodphase, 11);
    EXPECT_EQ(lvLine.provodnull, 12);
    EXPECT_EQ(lvLine.phase, 3);
    EXPECT_EQ(lvLine.State, 1);
    EXPECT_DOUBLE_EQ(lvLine.length, 0.05);
    EXPECT_EQ(lvLine.Kpl, 2);
    EXPECT_EQ(lvLine.onBalance, 2);
    EXPECT_EQ(lvLine.structurte, 3);
    // The first end of the segment is the low-voltage line's own key 100. The second end is node
    // 101.
    EXPECT_EQ(lvLine.node1, 100);
    EXPECT_EQ(lvLine.node2, 101);

    // The dereferences below need the consumer to exist, so this stops the test if it is null.
    ASSERT_NE(lvNode.Consumer, nullptr);
    EXPECT_EQ(lvNode.Consumer->onBalance, 2);
    EXPECT_EQ(lvNode.Consumer->phase, 1);
    EXPECT_DOUBLE_EQ(lvNode.Consumer->Pust, 5.5);
    EXPECT_DOUBLE_EQ(lvNode.Consumer->cosfi, 0.9);
    EXPECT_EQ(lvNode.Consumer->typeload, 2);

    ASSERT_EQ(lv.Samples.Count(), 1); // the line's energy sample, named by one of its nodes
    const TLVSampleClass& lvSample = *lv.Samples.Item(0);
    EXPECT_EQ(lvSample.SampleIdent, 1);
    EXPECT_EQ(lvSample.SampleType, 2);
    EXPECT_DOUBLE_EQ(lvSample.UA, 221);
    EXPECT_DOUBLE_EQ(lvSample.UB, 222);
    EXPECT_DOUBLE_EQ(lvSample.UC, 223);
    EXPECT_DOUBLE_EQ(lvSample.P, 1.1);
    EXPECT_DOUBLE_EQ(lvSample.Q, 0.3);
    EXPECT_DOUBLE_EQ(lvSample.Wa, 50);
    EXPECT_DOUBLE_EQ(lvSample.Wr, 20);
    EXPECT_EQ(lvSample.T, 720);
    EXPECT_DOUBLE_EQ(lvSample.Kz, 0.6);
    EXPECT_DOUBLE_EQ(lvSample.Temp, 15);
    EXPECT_DOUBLE_EQ(lvSample.cosFiA, 0.85); // not in the file: the starting value

    ASSERT_EQ(lvNode.PLoads.Count(), 1);
    EXPECT_EQ(lvNode.PLoads.Item(0)->SampleIdent, 1);
    EXPECT_EQ(lvNode.PLoads.Item(0)->SampleType, 3);
    EXPECT_DOUBLE_EQ(lvNode.PLoads.Item(0)->P, 0.8);
    EXPECT_DOUBLE_EQ(lvNode.PLoads.Item(0)->Q, 0.2);

    ASSERT_EQ(lv.Results.WResultsCount(), 1);
    const _TResultbyOwner& lvResults = *lv.Results.WResult(0);
    EXPECT_EQ(lvResults.SampleIdent, 1);
    // The result group's owner is the low-voltage line's key 100.
    EXPECT_EQ(lvResults.Owner, 100);
    EXPECT_EQ(lvResults.CalcType, 1);
    // FindItem looks up a result item by name and can return null, so the lookup is asserted
    // before its value is read.
    ASSERT_NE(lvResults.FindItem(QStringLiteral("dWa")), nullptr);
    EXPECT_DOUBLE_EQ(lvResults.FindItem(QStringLiteral("dWa"))->Value, 12.5);
}

TEST_F(FileReaderTest, SamplesStartAsTheirElementSaysAndBelongToTheirNode)
{
    // samples.xml holds four sample elements. Three are stored and one is only named in the
    // left-out list.
    Read("samples.xml");
    const TFiderClass& fider = *all.Fider(0);
    // A "Sample" without "SampleType" is of no kind the store knows: left out, and named.
    ASSERT_EQ(fider.CountSamples(), 3);
    // The message gives the object key 41, an empty feeder name and date 1. The unknown kind is
    // reported as 0.
    EXPECT_EQ(all.ReadLeftOut(),
              QStringList{QStringLiteral("Замер объекта 41 фидера «» за дату 1 не прочитан: неизвестный вид замера 0")});
    // Nodes are taken by position here, so index 0 must hold node 40 and index 2 node 42.
    const TACNodeLoadInfo* node40 = &fider.NodeAt(0)->Node();
    const TACNodeLoadInfo* node42 = &fider.NodeAt(2)->Node();
    const struct {
        TTypeOfSample type;
        qint16 loadType;
        const TACNodeLoadInfo* parent;
    } expected[] = {
        {_WGen, 1, node40},      // GenSample without SampleType
        {_PSamples, 3, nullptr}, // the feeder head: no node of that key
        {_PGen, 1, node42},
    };
    // The three stored samples are checked in order. A failure carries the sample index, because
    // the three samples check the same fields.
    for (int i = 0; i < 3; ++i) {
        const TSample& sample = fider.SampleAt(i)->Sample();
        EXPECT_EQ(sample.TypeOfSample, expected[i].type) << "sample " << i;
        EXPECT_EQ(sample.LoadType, expected[i].loadType) << "sample " << i;
        EXPECT_EQ(sample.NodeParent, expected[i].parent) << "sample " << i;
    }
    // The feeder-head sample still keeps its values even though it has no node.
    EXPECT_DOUBLE_EQ(fider.SampleAt(1)->Sample().P, 2.5);

    // Results: the group's own values, items by result name (others are dropped), a repeated name
    // keeps one item with the last value.
    ASSERT_EQ(fider.Rezults().PResultsCount(), 1);
    // Only one power group is read. Its owner 40 and calc type 2 come from the group's own
    // elements, and only the dP item survives.
    const _TResultbyOwner& power = *fider.Rezults().PResult(0);
    EXPECT_EQ(power.Owner, 40);
    EXPECT_EQ(power.CalcType, 2);
    ASSERT_EQ(power.Count(), 1);
    EXPECT_EQ(power.Item(0)->XName(), QStringLiteral("dP"));
    EXPECT_DOUBLE_EQ(power.Item(0)->Value, 1.5);
    ASSERT_EQ(fider.Rezults().WResultsCount(), 1);
    ASSERT_EQ(fider.Rezults().WResult(0)->Count(), 1);
    // The energy group repeats one result name. Only one item is kept, and it holds the later
    // value 4.
    EXPECT_DOUBLE_EQ(fider.Rezults().WResult(0)->Item(0)->Value, 4);
}

TEST_F(FileReaderTest, LinesAreKeptInKilometresAndSectionsAsWritten)
{
    // The first line has one section, whose length 1.25 is stored on the line itself. The second
    // line has two sections, kept as separate DLine entries in file order.
    Read("line_lengths.xml");
    ASSERT_EQ(all.Fider(0)->CountLines(), 2);
    EXPECT_DOUBLE_EQ(Line(0, 0).si.LineLength, 1.25);
    const TACLineLoadInfo& several = Line(0, 1);
    // When there are several sections the line's own conductor is -2, and each section holds its
    // own conductor, length and reference type.
    EXPECT_EQ(several.si.Provod, -2);
    ASSERT_EQ(several.DLinesCount(), 2);
    EXPECT_EQ(several.DLine(0)->Provod, 12);
    EXPECT_DOUBLE_EQ(several.DLine(0)->LineLength, 1.25);
    EXPECT_EQ(several.DLine(0)->ReferenceType, 1);
    // an empty section keeps its starting values
    EXPECT_EQ(several.DLine(1)->Provod, -1);
    EXPECT_DOUBLE_EQ(several.DLine(1)->LineLength, 0);
    EXPECT_EQ(several.DLine(1)->ReferenceType, -1);
}

// A value that cannot be read refuses the file, in lines as everywhere (the table of refused files).
TEST_F(FileReaderTest, AnEmptyLineValueIsReportedWhileReadingGoesOn)
{
    // line_values.xml has an empty value in two lines. Each gives one warning with no caption, and
    // the read still returns true and keeps both lines.
    Read("line_values.xml");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Ошибка чтения линии ID=31"));
    EXPECT_EQ(ui.messages[0].caption, QString());
    // The second warning shows ID=0 because its empty value comes before that line's key.
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Ошибка чтения линии ID=0")); // the key was not read yet

    // Both lines are kept despite the warnings, each with the values that could be read.
    ASSERT_EQ(all.Fider(0)->CountLines(), 2);
    const TACLineLoadInfo& first = Line(0, 0);
    EXPECT_EQ(first.si.State, 0);
    EXPECT_DOUBLE_EQ(first.si.Idop1, 2.5);
    EXPECT_EQ(first.si.Kpl, 2);
    EXPECT_EQ(first.si.node1, 6); // "Node1" and "NODE2": the ends are named in any case
    EXPECT_EQ(first.si.node2, 7);
    EXPECT_EQ(Line(0, 1).si.GUID, 32);
    EXPECT_EQ(Line(0, 1).si.Kpl, 3);
}

// Sections across the file ---------------------------------------------------------------------------

struct TarixCase {
    const char* file;
    // The cable flag expected on the conductor of type 1 after the read, which depends on where
    // the fixture puts its tarix section.
    qint16 cableFlag; // of the conductor of type 1 afterwards
};
void PrintTo(const TarixCase& c, std::ostream* out) { *out << c.file; }

class FileReaderTarix : public FileReaderTest, public ::testing::WithParamInterface<TarixCase> {};

// Both fixtures hold the same content in a different order. Coordinate generation is switched on
// in both cases. The type-1 conductor gets cable flag 2 only when the tarix section comes before
// the reference books. When it comes after, the flag stays 0.
TEST_P(FileReaderTarix, GeneratesCoordinatesAndMarksCablesOnlyWhenSeenBeforeTheBooks)
{
    Read(GetParam().file);
    EXPECT_TRUE(all.GenCoors);
    auto& conductors = all.Reference.Provods();
    ASSERT_EQ(conductors.Count(), 2);
    // Item returns the base entry of the conductor list, so it is cast to TProvod to reach
    // CableFlag.
    EXPECT_EQ(static_cast<RefClasses::TProvod*>(conductors.Item(0))->CableFlag, GetParam().cableFlag); // type 1
    EXPECT_EQ(static_cast<RefClasses::TProvod*>(conductors.Item(1))->CableFlag, 0);                 // type 3
    EXPECT_EQ(all.Reference.FileType, 1);
    // The reference list keeps the exact path it was read from, file type 1.
    EXPECT_EQ(all.Reference.FilePath, Fixture(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Order, FileReaderTarix,
                         ::testing::Values(TarixCase{"tarix_before.xml", 2}, TarixCase{"tarix_after.xml", 0}),
                         [](const auto& info) { return info.index == 0 ? "BeforeReference" : "AfterReference"; });

// The first feeder with key 5 keeps its name and its one node 50. The second feeder with the same
// key is not merged into it; it is only named in the left-out list.
TEST_F(FileReaderTest, TheFirstFeederOfAKeyWinsAndTheSecondIsNamed)
{
    Read("duplicate_feeder.xml");
    ASSERT_EQ(all.CountFiders(), 1);
    EXPECT_EQ(all.Fider(0)->Name, QStringLiteral("Первый"));
    ASSERT_EQ(all.Fider(0)->CountNodes(), 1);
    EXPECT_EQ(all.Fider(0)->NodeAt(0)->Node().si.GUID, 50);
    EXPECT_EQ(all.ReadLeftOut(), QStringList{QStringLiteral(
                                     "Фидер «Второй» (ключ 5) не прочитан: в файле обмена уже есть фидер с этим ключом")});
    // Being left out is not a reference-check error, so ErrList stays empty.
    EXPECT_TRUE(all.ErrList().isEmpty());
}

TEST_F(FileReaderTest, LowVoltageItemsOfUnknownNodesAreDroppedAndTheReadGoesOn)
{
    // lv_unknown_node.xml has two low-voltage lines. In the first one a consumer, a sample and a
    // load name nodes that do not exist. Each of those items is dropped with its own message, and
    // reading goes on to the second line.
    Read("lv_unknown_node.xml");
    ASSERT_EQ(all.LVFiderCount(), 2);
    EXPECT_EQ(all.LVFider(1)->Name, QStringLiteral("ВЛ-2"));
    const TLVFider& lv = *all.LVFider(0);
    ASSERT_EQ(lv.CountNodes(), 2);
    const TLVNode& node101 = *lv.Node(0);
    const TLVNode& node102 = *lv.Node(1);
    ASSERT_NE(node101.Consumer, nullptr);
    EXPECT_DOUBLE_EQ(node101.Consumer->Pust, 5);
    EXPECT_EQ(node102.Consumer, nullptr); // its item is not named LVConsumer
    ASSERT_EQ(lv.Samples.Count(), 1);
    // The sample kept is the one for date 2. The date-1 sample named node 999 and was dropped.
    EXPECT_EQ(lv.Samples.Item(0)->SampleIdent, 2);
    EXPECT_DOUBLE_EQ(lv.Samples.Item(0)->UA, 225);
    // Node 101 gets no load because the only date-1 load for a missing node was aimed at 998. Node
    // 102 keeps its load of 3.5.
    EXPECT_EQ(node101.PLoads.Count(), 0);
    ASSERT_EQ(node102.PLoads.Count(), 1);
    EXPECT_DOUBLE_EQ(node102.PLoads.Item(0)->P, 3.5);
    // The items left out are named, apart from the references the file lacks.
    EXPECT_EQ(all.ReadLeftOut(),
              (QStringList{QStringLiteral("Потребитель узла 999 линии 0,38 кВ «ВЛ-1» не прочитан: такого узла нет в линии"),
                           QStringLiteral("Замер узла 999 линии 0,38 кВ «ВЛ-1» за дату 1 не прочитан: такого узла нет в линии"),
                           QStringLiteral("Нагрузка узла 998 линии 0,38 кВ «ВЛ-1» за дату 1 не прочитана: такого узла нет в линии")}));
    EXPECT_TRUE(all.ErrList().isEmpty()) << all.ErrList().join(QLatin1Char('|')).toStdString();
}

TEST_F(FileReaderTest, ASecondFileReplacesTheFeedersButKeepsTheLowVoltageLinesOfTheFirst)
{
    // The store is not cleared between reads. Feeders come only from the latest file, while the
    // two low-voltage lines from the first file are kept through both later reads.
    Read("lv_unknown_node.xml");
    Read("duplicate_feeder.xml");
    EXPECT_EQ(all.LVFiderCount(), 2);
    ASSERT_EQ(all.CountFiders(), 1);
    Read("comma.xml");
    EXPECT_EQ(all.LVFiderCount(), 2);
    ASSERT_EQ(all.CountFiders(), 1);
    EXPECT_TRUE(all.Fider(0)->Name.isEmpty()); // comma.xml's feeder, not the one read before
    // FileXML follows the file read last.
    EXPECT_EQ(all.FileXML, Fixture("comma.xml"));
}

TEST_F(FileReaderTest, TheSourceDatabaseIsAnnouncedOnce)
{
    // idbd.xml names its source database SRC-7. The Information message for it must appear once,
    // and it must be the only message of the read.
    Read("idbd.xml");
    EXPECT_EQ(all.IDBD, QStringLiteral("SRC-7"));
    int shown = 0;
    for (const auto& message : ui.messages)
        shown += message.text == QStringLiteral("IDBD=SRC-7") && message.kind == MessageKind::Information ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(FileReaderTest, OwnersGetTheirLevelsDownUnbrokenChains)
{
    // Levels count down from a root at 0. The chain 1→2→3→4→5 gives levels 0 to 4. An owner whose
    // parent is absent, and everything below such an owner or below a section, gets -1.
    Read("owners.xml");
    const std::map<qint32, int> expected = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4},
                                            {6, -1}, // its parent is not in the file
                                            {7, -1}, // below a broken chain
                                            {8, -1}}; // below a section
    // owners.xml repeats one company, which is stored once, giving eight owners in all.
    ASSERT_EQ(all.CountOwnersRead(), 8); // the repeated company is added once
    for (int i = 0; i < all.CountOwnersRead(); ++i) {
        const TOwnerItem& owner = *all.OwnerRead(i);
        EXPECT_EQ(owner.Lvl, expected.at(owner.GUID)) << "owner " << owner.GUID;
    }
    // Out parameter that FindOwnerRecord fills. Its value is not checked here.
    int index = -1;
    EXPECT_EQ(all.FindOwnerRecord(1, index, true)->Name, QStringLiteral("АО"));
    EXPECT_EQ(all.FindOwnerRecord(2, index, true)->Name, QStringLiteral("1")); // a name that cannot be taken
}

TEST_F(FileReaderTest, ANodeCarryingALowVoltageLineGetsACompanionLineToIt)
{
    Read("lv_node_link.xml");
    const TFiderClass& fider = *all.Fider(0);
    ASSERT_EQ(fider.CountLines(), 2);
    EXPECT_EQ(Line(0, 0).si.GUID, 60);
    const TACLineLoadInfo& companion = Line(0, 1);
    // The added line has key 0 and belongs to feeder 5. Its conductor is -1, state and Kpl are 1,
    // reference type is 0 and length is 0, because the file gives it no values of its own.
    EXPECT_EQ(companion.si.GUID, 0);
    EXPECT_EQ(companion.si.OwnerGUID, 5);
    EXPECT_EQ(companion.si.node1, 50);
    EXPECT_EQ(companion.si.node2, 77);
    EXPECT_EQ(companion.si.Provod, -1);
    EXPECT_EQ(companion.si.State, 1);
    EXPECT_EQ(companion.si.Kpl, 1);
    EXPECT_EQ(companion.ReferenceType, 0);
    EXPECT_DOUBLE_EQ(companion.si.LineLength, 0);
}

// The reference check ----------------------------------------------------------------------------------

class FileReaderMissingTransformer : public FileReaderTest, public ::testing::WithParamInterface<bool> {};

// A silent read shows no window but does not let the file be stored either: its rows would name
// entries of the target that are not theirs.
TEST_P(FileReaderMissingTransformer, StopsAnInteractiveImportAndASilentOne)
{
    // Both modes list the missing transformer 501 and clear CanWriteBD. Only the interactive mode
    // opens a window, with the caption checked below.
    const bool silent = GetParam();
    all.SilentMode = silent;
    Read("missing_transformer.xml");
    EXPECT_EQ(all.ErrList(), QStringList{QStringLiteral("Трансформатор=501")});
    if (silent) {
        EXPECT_TRUE(ui.errorLists.empty());
        EXPECT_FALSE(all.CanWriteBD);
    } else {
        ASSERT_EQ(ui.errorLists.size(), 1u);
        EXPECT_EQ(ui.errorLists[0].caption, QStringLiteral("Отсутствуют значения"));
        EXPECT_EQ(ui.errorLists[0].lines, QStringList{QStringLiteral("Трансформатор=501")});
        EXPECT_FALSE(all.CanWriteBD);
    }
}

// false is listed first, so index 0 is the interactive case.
INSTANTIATE_TEST_SUITE_P(Modes, FileReaderMissingTransformer, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Silent" : "Interactive"; });

TEST_F(FileReaderTest, TheCheckListsEachMissingBalanceStructureAndEquipmentOnce)
{
    // With SilentMode off, the check also opens one window showing the same list.
    all.SilentMode = false;
    Read("reference_check.xml");
    // QStringList equality is in order, so this also fixes the order of the check. Node entries
    // come first, then line entries, then the 0.38 kV segment, then the consumer. Balance group 9,
    // named by both node 51 and node 52, appears once.
    const QStringList expected = {
        QStringLiteral("Баланс=9"),                // node 51 (and 52, listed once)
        QStringLiteral("Трансформатор=600"),       // node 52: three-winding book
        QStringLiteral("Реактор=999"),             // node 53: any book of node equipment
        QStringLiteral("Баланс=8"),                // line 61
        QStringLiteral("Структура=4"),             // line 61
        QStringLiteral("Провод/Выключатель=12"),   // line 61: conductor
        QStringLiteral("Провод/Выключатель=22"),   // line 62: switching device
        QStringLiteral("Провод/Выключатель=13"),   // line 63: its sections, of every kind
        QStringLiteral("Провод/Выключатель=23"),
        QStringLiteral("Провод/Выключатель=99"),
        QStringLiteral("Провод/Выключатель=77"),   // line 64: a line of another kind that names an entry
                                                   // line 65: balance group and structure 0 are none
        QStringLiteral("Провод 0,38 кВ=14"),       // a 0.38 kV segment's phase conductor (its neutral 11 is there)
        QStringLiteral("Баланс=7"),                // the segment's balance group and structure
        QStringLiteral("Структура=5"),
        QStringLiteral("Баланс=6"),                // a 0.38 kV consumer's balance group
    };
    // The stored list and the window's lines must be identical.
    EXPECT_EQ(all.ErrList(), expected);
    ASSERT_EQ(ui.errorLists.size(), 1u);
    EXPECT_EQ(ui.errorLists[0].lines, expected);
    EXPECT_FALSE(all.CanWriteBD);
}

TEST_F(FileReaderTest, ACompleteFilePassesTheCheck)
{
    // With SilentMode off, a passing check must also open no window, and the file may be stored.
    all.SilentMode = false;
    Read("feeder.xml");
    EXPECT_TRUE(all.ErrList().isEmpty()) << all.ErrList().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ui.errorLists.empty());
    EXPECT_TRUE(all.CanWriteBD);
}

// Sample-date flags ----------------------------------------------------------------------------------

struct DateFlags {
    bool P, W, Pr, Wr;
    TStateCheck selected;
};

// Compares the four kind flags and the selection of one row. where labels which row failed.
void ExpectFlags(const TSampleDate& row, const DateFlags& expected, const char* where)
{
    EXPECT_EQ(row.P, expected.P) << where;
    EXPECT_EQ(row.W, expected.W) << where;
    EXPECT_EQ(row.Pr, expected.Pr) << where;
    EXPECT_EQ(row.Wr, expected.Wr) << where;
    EXPECT_EQ(row.selected, expected.selected) << where;
}

// Builds the one-bit mask for a check member from its position. A member of value 2 gives 1 << 2 =
// 4.
constexpr TStateCheck Bit(TrecordCheck member) { return TStateCheck(1u << member); }

TEST_F(FileReaderTest, SampleDatesTakeTheKindsOfDataTheFeedersHold)
{
    // Each shared date row takes the union of the kinds of data that any feeder holds for that
    // date. Date 1 gets P from feeder 5's power samples and W from feeder 6's energy loads. Date 2
    // gets Wr from feeder 5's energy results. Date 3 comes from a generator sample and gets no
    // kind at all. Each kind also sets its bit in selected.
    Read("sample_dates.xml");
    ASSERT_EQ(all.CountSampleDates(), 3);
    ExpectFlags(*all.SampleDate(0), {true, true, false, false, TStateCheck(Bit(_CheckedP) | Bit(_CheckedW))}, "date 1");
    ExpectFlags(*all.SampleDate(1), {false, false, false, true, Bit(_CheckedWr)}, "date 2");
    ExpectFlags(*all.SampleDate(2), {false, false, false, false, 0}, "date 3");
    EXPECT_EQ(all.SampleDate(0)->Name, QStringLiteral("январь"));

    // Feeder 5: power samples of date 1, energy results of date 2.
    const TTableSampleDates& first = all.Fider(0)->SampleDates();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].Ident, 1);
    ExpectFlags(first[0], {true, false, false, false, Bit(_CheckedP)}, "feeder 5, date 1");
    EXPECT_EQ(first[0].Name, QStringLiteral("январь"));
    EXPECT_EQ(first[1].Ident, 2);
    ExpectFlags(first[1], {false, false, false, true, Bit(_CheckedWr)}, "feeder 5, date 2");

    // Feeder 6: energy loads of date 1 (the row holds feeder 5's power samples by then) and a generator
    // sample of date 3, which brings the date without any kind.
    const TTableSampleDates& second = all.Fider(1)->SampleDates();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].Ident, 1);
    // Feeder 6's row for date 1 copies the shared row as it stands when feeder 6 is read. By then
    // that row already holds feeder 5's P, so this row shows P as well as W.
    ExpectFlags(second[0], {true, true, false, false, TStateCheck(Bit(_CheckedP) | Bit(_CheckedW))},
                "feeder 6, date 1");
    EXPECT_EQ(second[1].Ident, 3);
    ExpectFlags(second[1], {false, false, false, false, 0}, "feeder 6, date 3");
}

TEST_F(FileReaderTest, InTheExportWindowFeedersTakeNeitherMeasurementsNorDerivedDates)
{
    // Without flXML_Read, samples and results are not taken at all. The shared dates are still
    // read, but none of their kind flags is set.
    Exclude(all.Options, flXML_Read);
    Include(all.Options, flXML_Write); // no source database: the feeders' own dates stay empty
    Read("sample_dates.xml");
    ASSERT_EQ(all.CountFiders(), 2);
    EXPECT_EQ(all.Fider(0)->CountSamples(), 0);
    EXPECT_EQ(all.Fider(0)->Rezults().WResultsCount(), 0);
    EXPECT_TRUE(all.Fider(0)->SampleDates().empty());
    ASSERT_EQ(all.CountSampleDates(), 3);
    ExpectFlags(*all.SampleDate(0), {false, false, false, false, 0}, "date 1");
}

// The node-links file --------------------------------------------------------------------------------

TEST_F(FileReaderTest, EachConnectionElementReplacesTheMap)
{
    // The queued answer stands in as the file picked in the open dialog. ReadExXML opens one
    // dialog for opening, not saving, with an XML filter and default extension.
    ui.fileAnswers.push_back(Fixture("links_two.xml"));
    ASSERT_TRUE(ReadExXML(all));
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_FALSE(ui.fileDialogs[0].save);
    EXPECT_EQ(ui.fileDialogs[0].filter, QStringLiteral("XML|*.xml"));
    EXPECT_EQ(ui.fileDialogs[0].defaultExtension, QStringLiteral("XML"));
    ASSERT_EQ(all.GUIDEx.Count(), 2);
    // FindMOX and FindOut look up the two sides of the map. A key the map does not hold, such as
    // 2, gives 0.
    EXPECT_EQ(all.GUIDEx.FindMOX(7), 101);
    EXPECT_EQ(all.GUIDEx.FindOut(205), 7);
    EXPECT_EQ(all.GUIDEx.FindMOX(2), 0);

    // The second file leaves only its own pair, an entry whose MOXGUID is 0 and OutGUID is 15.
    // None of the first file's pairs remain.
    ui.fileAnswers.push_back(Fixture("links_out_only.xml"));
    ASSERT_TRUE(ReadExXML(all));
    ASSERT_EQ(all.GUIDEx.Count(), 1);
    EXPECT_EQ(all.GUIDEx.Item(0)->MOXGUID, 0);
    EXPECT_EQ(all.GUIDEx.Item(0)->OutGUID, 15);
}

TEST_F(FileReaderTest, CancellingTheLinksFileLeavesTheMap)
{
    // A pair already in the map, to show that cancelling does not touch it.
    all.GUIDEx.AddItem(101, 7);
    // An empty answer stands for a cancelled dialog. ReadExXML then returns false and leaves the
    // map as it was.
    ui.fileAnswers.push_back(QString());
    EXPECT_FALSE(ReadExXML(all));
    ASSERT_EQ(all.GUIDEx.Count(), 1);
    EXPECT_EQ(all.GUIDEx.FindMOX(7), 101);
}

TEST_F(FileReaderTest, TheMapSurvivesReadingAnExchangeFile)
{
    // The map is kept separately from the exchange file, so reading feeder.xml neither clears it
    // nor adds to it.
    all.GUIDEx.AddItem(101, 7);
    Read("feeder.xml");
    EXPECT_EQ(all.GUIDEx.Count(), 1);
}

} // namespace
