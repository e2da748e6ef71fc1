/*
 * Writes a container of feeders as an exchange XML document, either streamed into a file or built
 * in a pugixml document in memory. WriteParts builds the document part by part: a head of
 * information, owners, balance groups, structures, sample dates, periods and reference entries,
 * then each feeder, the link sections and each 0.38 kV line. Each part goes to a DocumentParts
 * sink. IntoStream hands the parts to ExchangeStream as they come, and IntoDocument copies them
 * under one root. The Out helper appends each field as a child element and leaves out values that
 * are not significant. WriteXML settles the file name, reloads a database's feeders through the
 * given connection, streams the parts and finishes the stream.
 */
#include "exchange/FileWriter.h"

#include "common/DecimalSeparator.h"
#include "common/ExchangeDate.h"
#include "common/UserInteraction.h"
#include "common/Value.h"
#include "exchange/ExchangeFile.h"
#include "exchange/SampleReading.h"

#include <QFileInfo>

#include <charconv>
#include <stdexcept>

namespace {

// Appends the elements of one object; a value is written only when it is significant (a number other
// than 0, a text other than "", "0" and " ", a date) unless it is written always.
class Out {
public:
    // Out only wraps a pugi node handle, so copies passed by value all append to the same element.
    explicit Out(pugi::xml_node node) : node_(node) {}

    pugi::xml_node node() const { return node_; }
    // Returns an Out on the new element, so nested sections and list items are filled through the
    // same helpers.
    Out child(const char* name) const { return Out(node_.append_child(name)); }

    // A zero is left out entirely (a GUID of 0 writes no GUID element), so the reader must treat a
    // missing element as 0.
    void integer(const char* name, qint64 value) const
    {
        if (value != 0)
            always(name, value);
    }
    // std::to_chars writes no terminator, hence the '\0' added after it. A 64-bit integer takes at
    // most 20 characters with its sign, which fits the 24-byte buffer with room for the
    // terminator.
    void always(const char* name, qint64 value) const
    {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        *end = '\0';
        node_.append_child(name).text().set(buffer);
    }
    void real(const char* name, double value) const
    {
        // Negative zero compares equal to 0.0, so it is left out as well.
        if (value == 0.0)
            return;
        alwaysReal(name, value);
    }
    void alwaysReal(const char* name, double value) const
    {
        char buffer[40];
        // FloatToChars returns the number of characters it wrote, which is used as the index of
        // the terminator.
        buffer[FloatToChars(value, buffer)] = '\0';
        node_.append_child(name).text().set(buffer);
    }
    void text(const char* name, const QString& value) const
    {
        // HasValue decides what counts as significant, so a text that is really "0" or a single
        // space reads back as absent.
        if (HasValue(value))
            alwaysText(name, value);
    }
    void alwaysText(const char* name, const QString& value) const
    {
        // Qt strings go out as UTF-8 bytes.
        node_.append_child(name).text().set(value.toUtf8().constData());
    }
    void date(const char* name, const QDateTime& value) const
    {
        // Invalid dates and those HasValue rejects are skipped. DateTimeToText is used here,
        // unlike the time-stamped form in WriteInfo.
        if (value.isValid() && HasValue(QVariant(value)))
            alwaysText(name, DateTimeToText(value));
    }

private:
    // mutable because pugi's append_child is a non-const member, while every appender of Out is
    // const.
    mutable pugi::xml_node node_; // a handle: appending to the document does not change it
};

// The counts are written even when they are 0, and IDBD only when it is significant.
// DecimalSeparator records the process-wide separator in force while writing, and the reader
// adopts it.
void WriteInfo(TALLFiders& all, pugi::xml_node root)
{
    Out info(root.append_child("INFO"));
    info.alwaysText("modification", DateTimeToTextWithTime(QDateTime::currentDateTime()));
    info.always("CountFiders", all.CountFiders());
    info.always("CountOwners", all.CountOwnersRead());
    info.always("CountBalances", all.CountBalances());
    info.always("CountStructures", all.CountStructures());
    info.alwaysText("DecimalSeparator", QString(DecimalSeparator()));
    info.text("IDBD", all.IDBD);
}

void WriteOwnersBalancesStructures(TALLFiders& all, pugi::xml_node root)
{
    // Each of the three sections appears only when it has items. Balance items always write Ident
    // and TEXT, even 0 or empty, unlike owners and structures.
    if (all.CountOwnersRead() > 0) {
        Out owners(root.append_child("Owners"));
        for (int i = 0; i < all.CountOwnersRead(); ++i) {
            const TOwnerItem& o = *all.OwnerRead(i);
            Out item = owners.child("OwnerItem");
            item.text("Name", o.Name);
            item.integer("GUID", o.GUID);
            item.integer("OwnerGUID", o.OwnerGUID);
        }
    }
    if (all.CountBalances() > 0) {
        Out balances(root.append_child("Balances"));
        for (int i = 0; i < all.CountBalances(); ++i) {
            Out item = balances.child("BalanceItem");
            item.always("Ident", all.Balance(i)->Ident);
            item.alwaysText("TEXT", all.Balance(i)->Text);
        }
    }
    if (all.CountStructures() > 0) {
        Out structures(root.append_child("Structures"));
        for (int i = 0; i < all.CountStructures(); ++i) {
            const TStructureItem& s = *all.Structure(i);
            Out item = structures.child("Structure");
            item.integer("Ident", s.Ident);
            item.text("Name", s.Name);
            item.text("ShortName", s.ShortName);
        }
    }
}

// The dates the feeders use, from their own tables, with the periods of those written; the container's
// own date and period tables are put back afterwards.
void WriteSampleDates(TALLFiders& all, pugi::xml_node root, Out info)
{
    // The container's options choose whether dates marked for samples, for results, or both are
    // written. With neither set, no date or period section is written at all.
    const bool samples = Has(all.Options, flSelectedSamples);
    const bool results = Has(all.Options, flSelectedResults);
    if (!samples && !results)
        return;
    TTableSampleDates keptDates;
    TTablePeriods keptPeriods;
    // The swaps leave the container with empty date and period tables. AddPeriod below then fills
    // the period table with only the periods of the dates that are written.
    std::swap(keptDates, all.AllSampleDates());
    std::swap(keptPeriods, all.Periods());
    TTableSampleDates rebuilt;
    all.CollectSampleDates(rebuilt, -1);
    if (!rebuilt.empty()) {
        Out dates(root.append_child("SampleDates"));
        int written = 0;
        for (const TSampleDate& d : rebuilt) {
            // Each date is tested against both kinds of mark. For example, a date marked only
            // _CheckedPr is skipped when only flSelectedSamples is set, and written when
            // flSelectedResults is set.
            const bool sampleMarks = Has(d.selected, _CheckedP) || Has(d.selected, _CheckedW) ||
                                     Has(d.selected, _IsGrayP) || Has(d.selected, _IsGrayW);
            const bool resultMarks = Has(d.selected, _CheckedPr) || Has(d.selected, _CheckedWr) ||
                                     Has(d.selected, _IsGrayPr) || Has(d.selected, _IsGrayWr);
            if (!((sampleMarks && samples) || (resultMarks && results)))
                continue;
            all.AddPeriod(d.Period);
            Out item = dates.child("SampleDate");
            item.integer("Ident", d.Ident);
            item.text("Name", d.Name);
            item.date("SampleDate1", d.SampleDate1);
            item.date("SampleDate2", d.SampleDate2);
            item.integer("PeriodIdent", d.Period.Ident);
            ++written;
        }
        // Added to the INFO element already built. If no collected date passes the test, an empty
        // SampleDates section remains with CountSampleDates 0.
        info.always("CountSampleDates", written);
    }
    if (all.CountPeriods() > 0) {
        Out periods(root.append_child("Periods"));
        for (int i = 0; i < all.CountPeriods(); ++i) {
            Out item = periods.child("PeriodItem");
            item.integer("Ident", all.Period(i)->Ident);
            item.text("Name", all.Period(i)->Name);
        }
        info.always("CountPeriods", all.CountPeriods());
    }
    // Restores the container's own tables; the periods gathered for the file are discarded with
    // keptPeriods.
    std::swap(keptDates, all.AllSampleDates());
    std::swap(keptPeriods, all.Periods());
}

// `power` picks the P or the W groups of the result. Nothing is written when that set is empty.
// Each group always writes its three identifying fields.
void WriteResultGroups(Out parent, const char* section, const char* item, const _TResult& results, bool power)
{
    const int count = power ? results.PResultsCount() : results.WResultsCount();
    if (count == 0)
        return;
    Out list = parent.child(section);
    for (int i = 0; i < count; ++i) {
        const _TResultbyOwner& group = power ? *results.PResult(i) : *results.WResult(i);
        Out result = list.child(item);
        result.always("SampleIdent", group.SampleIdent);
        result.always("OnBalance", group.Owner);
        result.always("CalcType", group.CalcType);
        for (const auto& value : group.Items())
            result.real(value.XNameUtf8().constData(), value.Value);
    }
}

// The Fider element goes under `fiders`, but the feeder's links are appended straight to `root`,
// which WriteParts keeps as a separate document.
void WriteFider(TALLFiders& all, TFiderClass& f, Out fiders, pugi::xml_node root)
{
    Out fider = fiders.child("Fider");
    fider.text("Name", f.Name);
    fider.date("Dkor", f.Dkor);
    fider.integer("GUID", f.GUID());
    fider.integer("OwnerGUID", f.OwnerGUID);
    fider.real("Unom", f.Unom);

    Out nodes = fider.child("Nodes");
    for (int i = 0; i < f.CountNodes(); ++i) {
        const TACNodeLoadInfo& n = f.NodeAt(i)->Node();
        const TACNodeSaveInfo& s = n.si;
        Out node = nodes.child("Node");
        node.text("Name", s.Name);
        node.integer("GUID", s.GUID);
        node.integer("OwnerGUID", s.OwnerGUID);
        node.integer("TypeNode", s.TypeNode);
        node.integer("onBalance", s.Balance.Ident);
        node.text("INFO", n.info);
        node.integer("TPType", s.TPType);
        node.integer("Transf", s.Transf());
        node.integer("ReferenceType", n.ReferenceType);
        node.real("Unom", n.Unom);
        node.integer("LVNode", n.LVNode);
        node.integer("X", s.X);
        node.integer("Y", s.Y);
        node.integer("deltaX", s.deltaX);
        node.integer("deltaY", s.deltaY);
        node.integer("Rule", s.Rule);
        node.integer("Additional", s.Additional);
        if (s.TypeNode == 2) {
            node.integer("GenType", s.GenType);
            node.real("UnomGen", s.UnomGen);
            node.real("QminGen", s.Qmin);
            node.real("QmaxGen", s.Qmax);
        }
    }

    Out lines = fider.child("Lines");
    for (int i = 0; i < f.CountLines(); ++i) {
        const TACLineLoadInfo& l = f.LineAt(i)->Line();
        const TACLineSaveInfo& s = l.si;
        if (s.Provod == -1)
            continue; // transformer branches and the links to 0.38 kV lines are not carried
        Out line = lines.child("Line");
        line.integer("GUID", s.GUID);
        line.integer("OwnerGUID", s.OwnerGUID);
        line.text("INFO", l.info);
        line.integer("State", s.State);
        line.integer("Kpl", s.Kpl);
        line.integer("onBalance", s.onBalance.Ident);
        line.real("Idop1", s.Idop1);
        line.real("Idop2", s.Idop2);
        line.integer("Structure", s.Structure.Ident);
        line.date("DBB", s.DBB);
        line.integer("TabOrder", s.TabOrder);
        line.integer("node1", s.node1);
        line.integer("node2", s.node2);
        line.integer("Rule", s.Rule);
        line.integer("ReferenceType", l.ReferenceType);
        // The stored length is multiplied by 1000 (0.25 becomes 250), while LineLengthDbl of the
        // sections below is written as stored.
        line.real("LineLength", s.LineLength * 1000);
        line.integer("Provod", s.Provod);
        // Only lines with Provod -2 carry the onDoubleLines list of sections.
        if (s.Provod == -2) {
            Out sections = line.child("onDoubleLines");
            for (int d = 0; d < l.DLinesCount(); ++d) {
                const TDoubleLine& section = *l.DLine(d);
                Out item = sections.child("DoubleLine");
                item.integer("ProvodDbl", section.Provod);
                item.real("LineLengthDbl", section.LineLength);
                item.integer("ReferenceTypeDbl", section.ReferenceType);
            }
        }
    }

    // Samples are written only with flSelectedSamples. Samples of type _WGen or _PGen go out as
    // GenSample, all others as Sample.
    if (f.CountSamples() > 0 && Has(all.Options, flSelectedSamples)) {
        Out samples = fider.child("Samples");
        for (int i = 0; i < f.CountSamples(); ++i) {
            const TSample& s = f.SampleAt(i)->Sample();
            Out sample = samples.child(s.TypeOfSample == _WGen || s.TypeOfSample == _PGen ? "GenSample" : "Sample");
            sample.integer("GUID", s.GUID);
            sample.integer("SampleIdent", s.SampleIdent);
            sample.integer("SampleType", s.TypeOfSample);
            sample.real("U", s.U);
            sample.real("P", s.P);
            sample.real("Q", s.Q);
            sample.real("Wa", s.Wa);
            sample.real("Wr", s.Wr);
            sample.real("Kz", s.Kz);
            sample.real("Tau", s.Tau);
            sample.real("Temperature", s.Temperature);
            sample.real("T", s.T);
            sample.integer("LoadType", s.LoadType);
            sample.real("Imax", s.Imax);
        }
    }
    const _TResult& r = f.Rezults();
    // Needs flSelectedResults. Both the P and the W lists sit under one Results element, and their
    // items are all named Result.
    if ((r.PResultsCount() > 0 || r.WResultsCount() > 0) && Has(all.Options, flSelectedResults)) {
        Out results = fider.child("Results");
        WriteResultGroups(results, "PResults", "Result", r, true);
        WriteResultGroups(results, "WResults", "Result", r, false);
    }

    // Each feeder with links appends its own ExLines section, so several such sections can follow
    // the feeders.
    if (f.CountExLines() > 0) {
        Out links(root.append_child("ExLines"));
        for (int i = 0; i < f.CountExLines(); ++i) {
            const TExLine& x = *f.ExLineAt(i);
            Out link = links.child("ExLine");
            link.integer("Node1", x.GUID1);
            link.integer("Node2", x.GUID2);
            link.integer("State", x.State);
        }
    }
}

// The energy samples of a 0.38 kV line, each under the line's head node, and the power loads of its
// nodes. Values whose reader starts from another value than 0 are always written.
void WriteLVMeasurements(const TLVFider& lv, Out fider)
{
    // Besides the caller's `samples` switch, the line's own options must carry flWSamples.
    if (lv.Samples.Count() > 0 && Has(lv.Options, flWSamples)) {
        Out samples = fider.child("LVSamples");
        for (int i = 0; i < lv.Samples.Count(); ++i) {
            const TLVSampleClass& s = *lv.Samples.Item(i);
            Out sample = samples.child("LVSample");
            sample.integer("GUID", lv.GUID);
            sample.integer("SampleIdent", s.SampleIdent);
            sample.always("SampleType", s.SampleType);
            sample.alwaysReal("UA", s.UA);
            sample.alwaysReal("UB", s.UB);
            sample.alwaysReal("UC", s.UC);
            sample.real("P", s.P);
            sample.real("Q", s.Q);
            sample.real("Wa", s.Wa);
            sample.real("Wr", s.Wr);
            sample.alwaysReal("T", s.T);
            sample.alwaysReal("Kz", s.Kz);
            sample.alwaysReal("Temperature", s.Temp);
        }
    }
    bool loads = false;
    // Stops at the first node that has power loads; one is enough to open the LVLoads section.
    for (int i = 0; i < lv.CountNodes() && !loads; ++i)
        loads = lv.Node(i)->PLoads.Count() > 0;
    // Loads are written under their node's GUID, all in one flat list for the whole line.
    if (loads && Has(lv.Options, flPLoads)) {
        Out list = fider.child("LVLoads");
        for (int i = 0; i < lv.CountNodes(); ++i) {
            const TLVNode& n = *lv.Node(i);
            for (int k = 0; k < n.PLoads.Count(); ++k) {
                const TLVPLoadClass& l = *n.PLoads.Item(k);
                Out load = list.child("LVLoad");
                load.integer("GUID", n.GUID);
                load.integer("SampleIdent", l.SampleIdent);
                load.always("SampleType", l.SampleType);
                load.real("P", l.P);
                load.real("Q", l.Q);
            }
        }
    }
}

// Nodes and lines take OwnerGUID (and nodes take Unom) from the 0.38 kV line itself, not from
// their own fields.
void WriteLVFider(TLVFider& lv, Out list, bool samples)
{
    Out fider = list.child("LVFider");
    fider.text("Name", lv.Name);
    fider.date("Dkor", lv.Dkor);
    fider.integer("GUID", lv.GUID);
    fider.integer("OwnerGUID", lv.OwnerGUID);
    fider.real("Unom", lv.Unom);

    Out nodes = fider.child("LVNodes");
    for (int i = 0; i < lv.CountNodes(); ++i) {
        const TLVNode& n = *lv.Node(i);
        Out node = nodes.child("LVNode");
        node.text("Name", n.Name);
        node.integer("GUID", n.GUID);
        node.integer("OwnerGUID", lv.OwnerGUID);
        node.text("INFO", n.info);
        node.real("Unom", lv.Unom);
        node.integer("onBalance", n.onBalance);
        node.integer("X", n.X);
        node.integer("Y", n.Y);
        node.integer("deltaX", n.deltaX);
        node.integer("deltaY", n.deltaY);
        node.integer("Rule", n.Rule);
        node.integer("Additional", n.Additional);
    }
    Out lines = fider.child("LVLines");
    for (int i = 0; i < lv.CountLines(); ++i) {
        const TLVLine& l = *lv.Line(i);
        // Lines with provodphase -1 are passed over, as medium-voltage lines with Provod -1 are.
        if (l.provodphase == -1)
            continue;
        Out line = lines.child("Line");
        line.integer("GUID", l.GUID);
        line.integer("OwnerGUID", lv.OwnerGUID);
        line.text("INFO", l.info);
        line.integer("State", l.State);
        line.integer("Kpl", l.Kpl);
        line.integer("onBalance", l.onBalance);
        line.integer("Structure", l.structurte);
        line.integer("node1", l.node1);
        line.integer("node2", l.node2);
        line.integer("Phase", l.phase);
        line.real("LineLength", l.length);
        line.integer("RefID", l.provodphase);
        line.integer("RefID_Null", l.provodnull);
    }
    Out consumers = fider.child("LVConsumers");
    for (int i = 0; i < lv.CountNodes(); ++i) {
        const TLVNode& n = *lv.Node(i);
        // Only nodes that have a Consumer object get an LVConsumer, and all of its fields are
        // written even when zero.
        if (!n.Consumer)
            continue;
        Out consumer = consumers.child("LVConsumer");
        consumer.always("onBalance", n.Consumer->onBalance);
        consumer.always("GUID", n.GUID);
        consumer.always("Phase", n.Consumer->phase);
        consumer.alwaysReal("Pu", n.Consumer->Pust);
        consumer.alwaysReal("CosFi", n.Consumer->cosfi);
        consumer.always("LVLoad_Type", n.Consumer->typeload);
    }
    if (samples)
        WriteLVMeasurements(lv, fider);
    // Both options must be set on the line, the same condition WriteXML uses when it reloads these
    // results from a database.
    if (Has(lv.Options, flWRezults) && Has(lv.Options, flSelectedResults))
        WriteResultGroups(fider, "LVWResults", "LVWResult", lv.Results, false);
}

// The suffix is compared in upper case, so "a.Xml" matches, while "a.xml.bak" (suffix "bak") and a
// name with no suffix do not.
bool IsXmlFile(const QString& path) { return QFileInfo(path).suffix().toUpper() == QLatin1String("XML"); }

// Where the finished parts of the document go, in document order: whole elements under the root, or a
// list under the root and its items one by one.
class DocumentParts {
public:
    virtual ~DocumentParts() = default;
    // Element receives whole parts under the root. OpenList, then any number of Item calls, then
    // CloseList frame one list.
    virtual void Element(const pugi::xml_node& element) = 0;
    virtual void OpenList(const char* name) = 0;
    virtual void Item(const pugi::xml_node& item) = 0;
    virtual void CloseList() = 0;
};

// The parts into one document in memory.
class IntoDocument final : public DocumentParts {
public:
    explicit IntoDocument(pugi::xml_node root) : root_(root) {}
    // append_copy copies the whole subtree, so the caller may reset its source document right
    // after each call.
    void Element(const pugi::xml_node& element) override { root_.append_copy(element); }
    void OpenList(const char* name) override { list_ = root_.append_child(name); }
    void Item(const pugi::xml_node& item) override { list_.append_copy(item); }
    void CloseList() override { list_ = {}; }

private:
    pugi::xml_node root_;
    pugi::xml_node list_;
};

// The parts into the file as they come.
class IntoStream final : public DocumentParts {
public:
    explicit IntoStream(ExchangeStream& stream) : stream_(stream) {}
    // The second argument is 1 for parts under the root and 2 for items inside an open list.
    void Element(const pugi::xml_node& element) override { stream_.Element(element, 1); }
    void OpenList(const char* name) override
    {
        // The name is kept for CloseList. WriteParts passes string literals, so the pointer
        // outlives the list.
        list_ = name;
        stream_.Open(name, 1);
    }
    void Item(const pugi::xml_node& item) override { stream_.Element(item, 2); }
    void CloseList() override { stream_.Close(list_, 1); }

private:
    ExchangeStream& stream_;
    const char* list_ = "";
};

// The document of the container, part by part: the head (information, owners, balance groups,
// structures, dates, periods, reference entries), then each feeder, the links between feeders and each
// 0.38 kV line built and handed on one at a time, so that at most one of them is held at once.
void WriteParts(TALLFiders& all, DocumentParts& parts)
{
    {
        // Scoped so the head document is freed before any feeder is built.
        pugi::xml_document head;
        pugi::xml_node root = head.append_child("MOXStorage");
        WriteInfo(all, root);
        // With no feeders only INFO is emitted, and the function returns after it.
        if (all.CountFiders() > 0) {
            WriteOwnersBalancesStructures(all, root);
            // Lets WriteSampleDates add its counts to the INFO already built. This works only
            // because the head is handed on after it is complete.
            WriteSampleDates(all, root, Out(root.child("INFO")));
            pugi::xml_node reference = root.append_child("Reference");
            all.Reference.CreateXML(reference);
        }
        for (const pugi::xml_node& element : root.children())
            parts.Element(element);
    }
    if (all.CountFiders() == 0)
        return;

    // The links of each feeder follow all feeders, each feeder's in a section of its own.
    pugi::xml_document links;
    // Collects the ExLines sections of every feeder. They are handed on after the Fiders list
    // closes, so they sit between the feeders and the 0.38 kV lines.
    pugi::xml_node linksRoot = links.append_child("MOXStorage");
    pugi::xml_document piece;
    parts.OpenList("Fiders");
    for (int i = 0; i < all.CountFiders(); ++i) {
        // Reset for each feeder, so only one feeder's elements are held at once. Its first child
        // is the Fider element that WriteFider appended.
        piece.reset();
        WriteFider(all, *all.Fider(i), Out(piece), linksRoot);
        parts.Item(piece.first_child());
    }
    parts.CloseList();
    for (const pugi::xml_node& section : linksRoot.children())
        parts.Element(section);
    // Frees the link sections before the 0.38 kV lines are built.
    links.reset();

    if (all.LVFiderCount() > 0) {
        parts.OpenList("LVFiders");
        for (int i = 0; i < all.LVFiderCount(); ++i) {
            piece.reset();
            // Measurements of the 0.38 kV lines follow the container's flSelectedSamples option.
            WriteLVFider(*all.LVFider(i), Out(piece), Has(all.Options, flSelectedSamples));
            parts.Item(piece.first_child());
        }
        parts.CloseList();
    }
}

} // namespace

// On cancel (an empty answer) `file` is left unchanged and false is returned.
bool ChooseSaveFile(QString& file, const QString& filter, const QString& defaultExtension)
{
    const QString chosen = Interaction().askSaveFile(filter, defaultExtension);
    if (chosen.isEmpty())
        return false;
    file = chosen;
    return true;
}

bool WriteXML(TALLFiders& all, DbConnection* source)
{
    // An existing FileXML with an .xml suffix is used as it stands. Otherwise the user is asked,
    // and a cancel returns false before anything is read or written.
    if (!(all.FileXML.size() > 0 && IsXmlFile(all.FileXML)) &&
        !ChooseSaveFile(all.FileXML, QStringLiteral("XML|*.xml"), QStringLiteral("XML")))
        return false;

    // Feeders of a database: their reference entries, samples and results are read again.
    const bool fromDatabase = !all.FileBD.isEmpty() && !IsXmlFile(all.FileBD);
    // FileBD names a source that is not an exchange file, so the feeders' reference entries,
    // samples and results come from that database.
    if (fromDatabase) {
        // Checked before any reload, so a missing connection fails before the container or the
        // file is touched.
        if (!source)
            throw std::logic_error("the feeders of a database are written with the connection of that database");
        ReloadFromSource(*source, all, flTopology);
        std::vector<TLVFider*> lines;
        // Results are reloaded only for the lines that will write them, matching the condition in
        // WriteLVFider.
        for (int i = 0; i < all.LVFiderCount(); ++i)
            if (Has(all.LVFider(i)->Options, flWRezults) && Has(all.LVFider(i)->Options, flSelectedResults))
                lines.push_back(all.LVFider(i));
        ReadLVResultsOf(*source, lines, false);
        lines.clear();
        // Samples are reloaded for every 0.38 kV line, whatever its options.
        for (int i = 0; i < all.LVFiderCount(); ++i)
            lines.push_back(all.LVFider(i));
        ReadLVSamplesOf(*source, all, lines);
    }

    // The parts are written into the file as WriteParts produces them, and Finish completes the
    // document after the last one.
    ExchangeStream stream(all.FileXML);
    IntoStream parts(stream);
    WriteParts(all, parts);
    stream.Finish();
    return true;
}

// Builds the same parts in memory under the root NewExchangeDocument returns, with no file choice
// and no database reload.
void WriteExchangeDocument(TALLFiders& all, pugi::xml_document& document)
{
    IntoDocument parts(NewExchangeDocument(document));
    WriteParts(all, parts);
}
