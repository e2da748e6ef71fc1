/*
 * Buffers the rows of the demo network's scheme, measurement and result tables, and writes one
 * feeder plan into them. DemoTables holds one BulkInsert per table, each given its quoted table
 * name, typed columns and the tables whose rows it refers to; flush empties every one of them.
 * WriteFeederScheme turns a DemoFeederPlan, whose keys and node indices are local, into rows.
 * These cover the feeder, its nodes with their drawing coordinates and generators, and its lines
 * with their sections. They also cover its 0.38 kV feeders with nodes, consumers and segments, and
 * the consumers hung on medium-voltage nodes, with the given base added to every key.
 */
#include "demo/DemoWriter.h"

#include <QDateTime>

namespace {

// SQL type names given with each column to BulkInsert.
constexpr const char* kInt = "INTEGER";
constexpr const char* kReal = "DOUBLE PRECISION";
constexpr const char* kStamp = "TIMESTAMP";

// Turns 0, the plan's value for no transformer, into NULL.
QVariant NullIfZero(int value) { return value == 0 ? QVariant() : QVariant(value); }

// Plan dates are written as timestamps at 00:00 of that day.
QDateTime Midnight(const QDate& date) { return QDateTime(date, QTime(0, 0)); }

// Rule and additional drawing value of nodes without a drawing of their own: 8 for the head, 12 for
// the others, additional value 5.
void AddCoors(BulkInsert& coors, int guid, int x, int y, int deltaX, int deltaY, bool head)
{
    // The same helper serves medium-voltage nodes and 0.38 kV nodes; the 0.38 kV nodes always pass
    // zero deltas.
    coors.add({guid, x, y, deltaX, deltaY, head ? 8 : 12, 5});
}

} // namespace

// Names with lower-case letters are quoted so the server keeps their case. All-upper-case names
// such as GUID, T and U match whether quoted or not. The last argument lists the tables whose rows
// this one refers to, for example doubleLines to lines and lines to fiders, which flush relies on.
DemoTables::DemoTables(DbConnection& c)
    : fiders(c, R"("Fiders")", {{"GUID", kInt}, {R"("Name")", "VARCHAR(32)"}, {R"("OwnerGUID")", kInt}, {R"("Dkor")", kStamp}}),
      nodes(c, R"("Nodes")",
            {{"GUID", kInt}, {R"("OwnerGUID")", kInt}, {R"("Name")", "VARCHAR(48)"}, {R"("Info")", "VARCHAR(48)"},
             {R"("Transf")", kInt}, {R"("PositionOtp")", kInt}, {R"("TPType")", kInt}, {R"("onBalance")", kInt}},
            {&fiders}),
      coors(c, R"("Coors")",
            {{"GUID", kInt}, {R"("X")", kInt}, {R"("Y")", kInt}, {R"("deltaX")", kInt}, {R"("deltaY")", kInt},
             {R"("Rule")", kInt}, {R"("Additional")", kInt}}),
      generators(c, R"("Generators")",
                 {{"GUID", kInt}, {R"("BaseGenerator")", kInt}, {R"("Unom")", kReal}, {R"("Qmin")", kReal}, {R"("Qmax")", kReal}},
                 {&nodes}),
      lines(c, R"("Lines")",
            {{"GUID", kInt}, {R"("OwnerGUID")", kInt}, {R"("Node1")", kInt}, {R"("Node2")", kInt},
             {R"("Info")", "VARCHAR(100)"}, {R"("Provod")", kInt}, {R"("State")", kInt}, {R"("LineLength")", kReal},
             {R"("Kpl")", kInt}, {R"("onBalance")", kInt}, {R"("Idop1")", kReal}, {R"("Idop2")", kReal},
             {R"("Structures")", kInt}, {R"("DBB")", kStamp}},
            {&fiders}),
      doubleLines(c, R"("DoubleLines")", {{"GUID", kInt}, {R"("Provod")", kInt}, {R"("LineLength")", kReal}}, {&lines}),
      exLines(c, R"("ExLines")", {{"GUID1", kInt}, {"GUID2", kInt}, {R"("State")", kInt}}),
      lvFiders(c, R"("LVFiders")",
               {{"GUID", kInt}, {R"("OwnerGUID")", kInt}, {R"("Name")", "VARCHAR(32)"}, {R"("Unom")", kReal},
                {R"("Dkor")", kStamp}, {R"("TypeLoad")", kInt}},
               {&nodes}),
      lvNodes(c, R"("LVNodes")",
              {{"GUID", kInt}, {R"("OwnerGUID")", kInt}, {R"("Name")", "VARCHAR(48)"}, {R"("Info")", "VARCHAR(100)"},
               {R"("TabOrder")", kInt}},
              {&lvFiders}),
      lvConsumers(c, R"("LVConsumers")",
                  {{"GUID", kInt}, {R"("onBalance")", kInt}, {R"("Phase")", kInt}, {R"("TypeLoad")", kInt},
                   {R"("Pust")", kReal}, {R"("CosFi")", kReal}, {R"("TypicalLoadCurve")", kInt}},
                  {&lvNodes}),
      lvConsumersA(c, R"("LVConsumersA")", {{"GUID", kInt}, {R"("OwnerGUID")", kInt}, {R"("Info")", "VARCHAR(100)"}}, {&nodes}),
      lvLines(c, R"("LVLines")",
              {{"GUID", kInt}, {R"("OwnerGUID")", kInt}, {R"("Node1")", kInt}, {R"("Node2")", kInt},
               {R"("Info")", "VARCHAR(100)"}, {R"("Phase")", kInt}, {R"("ProvodPhase")", kInt}, {R"("ProvodNull")", kInt},
               {R"("State")", kInt}, {R"("LineLength")", kReal}, {R"("Kpl")", kInt}, {R"("onBalance")", kInt},
               {R"("Structures")", kInt}},
              {&lvFiders}),
      pSamples(c, R"("PSamples")",
               {{R"("SampleIdent")", kInt}, {"GUID", kInt}, {R"("Uby")", kReal}, {R"("Pgy")", kReal}, {R"("Qgy")", kReal},
                {R"("Wa")", kReal}, {R"("tau")", kReal}, {R"("Temperature")", kReal}, {"T", kReal}},
               {&fiders}),
      wSamples(c, R"("WSamples")",
               {{R"("SampleIdent")", kInt}, {"GUID", kInt}, {R"("Wa")", kReal}, {R"("Wr")", kReal}, {"U", kReal},
                {R"("Imax")", kReal}, {R"("Kzap")", kReal}, {R"("sqrKfg")", kReal}, {R"("Temperature")", kReal},
                {"T", kReal}, {R"("SampleType")", kInt}},
               {&fiders}),
      pLoads(c, R"("PLoads")",
             {{R"("SampleIdent")", kInt}, {"GUID", kInt}, {R"("LoadType")", kInt}, {R"("Param1")", kReal}, {R"("Param2")", kReal}},
             {&nodes}),
      wLoads(c, R"("WLoads")",
             {{R"("SampleIdent")", kInt}, {"GUID", kInt}, {R"("Wa")", kReal}, {R"("Wr")", kReal}, {R"("Imax")", kReal},
              {R"("Kzap")", kReal}, {R"("sqrKfg")", kReal}, {"T", kReal}},
             {&nodes}),
      pLoadsGenerators(c, R"("PLoadsGenerators")",
                       {{R"("SampleIdent")", kInt}, {"GUID", kInt}, {R"("P")", kReal}, {R"("Q")", kReal}, {"U", kReal}},
                       {&nodes}),
      wLoadsGenerators(c, R"("WLoadsGenerators")",
                       {{R"("SampleIdent")", kInt}, {"GUID", kInt}, {R"("Wa")", kReal}, {R"("Wr")", kReal}, {"U", kReal},
                        {R"("Imax")", kReal}, {R"("Kzap")", kReal}, {R"("sqrKfg")", kReal}},
                       {&nodes}),
      lvPLoads(c, R"("LVPLoads")",
               {{R"("SampleIdent")", kInt}, {"GUID", kInt}, {R"("LoadType")", kInt}, {R"("Param1")", kReal}, {R"("Param2")", kReal}},
               {&lvNodes}),
      lvWSamples(c, R"("LVWSamples")",
                 {{R"("SampleIdent")", kInt}, {"GUID", kInt}, {R"("TypeCalc")", kInt}, {"UA", kReal}, {"UB", kReal},
                  {"UC", kReal}, {"IA", kReal}, {"IB", kReal}, {"IC", kReal}, {R"("ImaxA")", kReal}, {R"("ImaxB")", kReal},
                  {R"("ImaxC")", kReal}, {"U2A", kReal}, {"U2B", kReal}, {"U2C", kReal}, {R"("CosFiA")", kReal},
                  {R"("CosFiB")", kReal}, {R"("CosFiC")", kReal}, {R"("Wa")", kReal}, {R"("Wr")", kReal}, {"T", kReal},
                  {R"("Kdp")", kReal}, {R"("Kzap")", kReal}, {R"("sqrKfg")", kReal}, {R"("Temperature")", kReal}},
                 {&lvFiders}),
      mvResults(c, R"("MVResults")",
                {{R"("Ident")", kInt}, {R"("CalcType")", kInt}, {R"("SampleIdent")", kInt}, {"GUID", kInt}, {"T", kReal},
                 {"U", kReal}, {R"("Imax")", kReal}, {R"("Kzap")", kReal}, {R"("sqrKfg")", kReal}, {R"("sqrKfgCalc")", kReal},
                 {R"("dUmax")", kReal}, {R"("dWdop")", kReal}, {R"("WeatherConditions")", kInt},
                 {R"("Temperature")", kReal}, {R"("Flags")", kInt}},
                {&fiders}),
      pResultsAdd(c, R"("PResultsAdd")",
                  {{R"("Ident")", kInt}, {R"("Balance")", kInt}, {R"("Pgen")", kReal}, {R"("Qgen")", kReal},
                   {R"("dP_line_cu")", kReal}, {R"("dP_line_k")", kReal}, {R"("dP_line_crown")", kReal},
                   {R"("dQ_line_cu")", kReal}, {R"("dP_tr_cu")", kReal}, {R"("dQ_tr_cu")", kReal}, {R"("dP_tr_xx")", kReal},
                   {R"("dQ_tr_xx")", kReal}, {R"("dP_clr")", kReal}, {R"("dQ_clr")", kReal}, {R"("Qc")", kReal},
                   {R"("Ptrans")", kReal}, {R"("Qtrans")", kReal}, {R"("Pnagr")", kReal}, {R"("Qnagr")", kReal},
                   {R"("Ptrans_fact")", kReal}, {R"("Qtrans_fact")", kReal}, {R"("Pnagr_fact")", kReal},
                   {R"("Qnagr_fact")", kReal}, {R"("Kzagr")", kReal}, {R"("Ssum_tr")", kReal}, {R"("Ntr")", kInt},
                   {R"("Psum_motor")", kReal}, {R"("Nmotor")", kInt}, {R"("Ssum_clr")", kReal}, {R"("Nclr")", kInt},
                   {R"("LsumP")", kReal}, {R"("LsumC")", kReal}, {R"("NLineP")", kInt}, {R"("NLineC")", kInt},
                   {R"("NAbonents")", kInt}, {R"("Ssum_tr_off")", kReal}, {R"("Ntr_off")", kInt},
                   {R"("Psum_motor_off")", kReal}, {R"("Nmotor_off")", kInt}, {R"("Ssum_clr_off")", kReal},
                   {R"("Nclr_off")", kInt}, {R"("LsumP_off")", kReal}, {R"("LsumC_off")", kReal},
                   {R"("NLineP_off")", kInt}, {R"("NLineC_off")", kInt}},
                  {&mvResults}),
      wResultsAdd(c, R"("WResultsAdd")",
                  {{R"("Ident")", kInt}, {R"("Balance")", kInt}, {R"("Wa_gen")", kReal}, {R"("Wr_gen")", kReal},
                   {R"("DWa_line_cu")", kReal}, {R"("DWa_line_k")", kReal}, {R"("DWa_line_crown")", kReal},
                   {R"("DWr_line_cu")", kReal}, {R"("DWa_tr_cu")", kReal}, {R"("DWr_tr_cu")", kReal},
                   {R"("DWa_tr_xx")", kReal}, {R"("DWr_tr_xx")", kReal}, {R"("DWa_clr")", kReal}, {R"("DWr_clr")", kReal},
                   {R"("Wrc")", kReal}, {R"("Wa_trans")", kReal}, {R"("Wr_trans")", kReal}, {R"("Wa_potr")", kReal},
                   {R"("Wr_potr")", kReal}, {R"("Wa_trans_fact")", kReal}, {R"("Wr_trans_fact")", kReal},
                   {R"("Wa_potr_fact")", kReal}, {R"("Wr_potr_fact")", kReal}},
                  {&mvResults}),
      lvResults(c, R"("LVResults")",
                {{R"("Ident")", kInt}, {R"("CalcType")", kInt}, {R"("SampleIdent")", kInt}, {"GUID", kInt}, {"UA", kReal},
                 {"UB", kReal}, {"UC", kReal}, {"IA", kReal}, {"IB", kReal}, {"IC", kReal}, {R"("ImaxA")", kReal},
                 {R"("ImaxB")", kReal}, {R"("ImaxC")", kReal}, {R"("CosFiA")", kReal}, {R"("CosFiB")", kReal},
                 {R"("CosFiC")", kReal}, {"T", kReal}, {R"("Temperature")", kReal}, {"U2A", kReal}, {"U2B", kReal},
                 {"U2C", kReal}, {R"("Lm")", kReal}, {"L23", kReal}, {"L1", kReal}, {R"("Kdp")", kReal},
                 {R"("sqrKfg")", kReal}, {R"("Krazv")", kReal}, {R"("HeadEndSize")", kReal},
                 {R"("HeadEndLength")", kReal}, {R"("dWdop")", kReal}},
                {&lvFiders}),
      lvPResultsAdd(c, R"("LVPResultsAdd")",
                    {{R"("Ident")", kInt}, {R"("Balance")", kInt}, {R"("Pgen")", kReal}, {R"("Qgen")", kReal},
                     {R"("dP")", kReal}, {R"("dQ")", kReal}, {R"("Pcalc")", kReal}, {R"("Qcalc")", kReal},
                     {R"("Pfakt")", kReal}, {R"("Qfakt")", kReal}, {R"("NAbonents")", kInt}, {R"("LsumP")", kReal},
                     {R"("LsumC")", kReal}, {R"("NLineP")", kInt}, {R"("NLineC")", kInt}, {R"("LsumP_off")", kReal},
                     {R"("LsumC_off")", kReal}, {R"("NLineP_off")", kInt}, {R"("NLineC_off")", kInt}},
                    {&lvResults}),
      lvWResultsAdd(c, R"("LVWResultsAdd")",
                    {{R"("Ident")", kInt}, {R"("Balance")", kInt}, {R"("Wa_gen")", kReal}, {R"("Wr_gen")", kReal},
                     {R"("dWa")", kReal}, {R"("dWr")", kReal}, {R"("Wacalc")", kReal}, {R"("Wrcalc")", kReal},
                     {R"("Wafakt")", kReal}, {R"("Wrfakt")", kReal}},
                    {&lvResults})
{
}

// The list names each of the 26 members, so a table added to DemoTables must be added here too or
// flush never reaches it.
void DemoTables::flush()
{
    // Each table writes the rows of the tables it points into first, so any order will do.
    for (BulkInsert* table :
         {&coors, &generators, &doubleLines, &exLines, &lvConsumers, &lvConsumersA, &lvLines, &pSamples, &wSamples,
          &pLoads, &wLoads, &pLoadsGenerators, &wLoadsGenerators, &lvPLoads, &lvWSamples, &pResultsAdd,
          &wResultsAdd, &lvPResultsAdd, &lvWResultsAdd, &fiders, &nodes, &lines, &lvFiders, &lvNodes, &mvResults,
          &lvResults})
        table->flush();
}

// Keys in the plan are local, and each GUID written is base plus the key. The feeder's own GUID is
// base itself, and section is written as the feeder's owner. Node references in lines, 0.38 kV
// feeders and consumers are indices into plan.nodes. Segment node references are indices into
// their own 0.38 kV feeder's nodes.
void WriteFeederScheme(DemoTables& t, const DemoFeederPlan& plan, int base, int section)
{
    t.fiders.add({base, plan.name, section, Midnight(plan.dkor)});

    // The index must lie within plan.nodes; the result is the GUID of that node.
    auto guidOf = [&](int index) { return base + plan.nodes[size_t(index)].key; };
    for (const DemoNode& node : plan.nodes) {
        const int guid = base + node.key;
        const bool substation = node.kind == DemoNodeKind::Substation;
        // PositionOtp and TPType are written only for substations and are NULL for every other
        // node; a Transf of 0 becomes NULL.
        t.nodes.add({guid, base, node.name, node.info, NullIfZero(node.transf),
                     substation ? QVariant(node.positionOtp) : QVariant(), substation ? QVariant(node.tpType) : QVariant(),
                     node.balance});
        // Only the head node gets drawing rule 8; the others get 12.
        AddCoors(t.coors, guid, node.x, node.y, node.deltaX, node.deltaY, node.kind == DemoNodeKind::Head);
        // A generator node gets a Generators row under the same GUID as its node row.
        if (node.kind == DemoNodeKind::Generator)
            t.generators.add({guid, node.baseGenerator, node.genUnom, node.qmin, node.qmax});
    }

    for (const DemoLine& line : plan.lines) {
        const int guid = base + line.key;
        // One line in four carries the date it was built, some years before the feeder's date.
        const QVariant built = line.provod != -1 && line.key % 4 == 1 ? QVariant(Midnight(plan.dkor.addYears(-(line.key % 30))))
                                                                      : QVariant();
        // Lines with provod -1 never get a date. For the others, a key with key % 4 == 1 is odd,
        // so key % 30 is odd and never 0, and the date lies 1 to 29 years before dkor. Key 13
        // gives 13 years, key 37 gives 7.
        t.lines.add({guid, base, guidOf(line.node1), guidOf(line.node2), line.info, line.provod, line.state, line.length,
                     line.kpl, line.balance, line.idop1, line.idop2, line.structure, built});
        // Each section becomes a DoubleLines row sharing the line's GUID, so one line may own
        // several. The section's conductor pointer is dereferenced for its key.
        for (const DemoSection& section : line.sections)
            t.doubleLines.add({guid, section.conductor->ident, section.length});
    }

    for (const DemoLvFeeder& lv : plan.lvFeeders) {
        // The owner is the medium-voltage node at index lv.owner. The key picks Unom: key 12 (12 %
        // 3 = 0) is written with 0.4, key 13 with 0.38.
        const int lvGuid = base + lv.key;
        // Most 0.38 kV lines are written with that voltage, some with the 0.4 kV of their substation.
        t.lvFiders.add({lvGuid, guidOf(lv.owner), lv.name, lv.key % 3 == 0 ? 0.4 : 0.38, Midnight(lv.dkor), lv.typeLoad});
        for (size_t i = 0; i < lv.nodes.size(); ++i) {
            const DemoLvNode& node = lv.nodes[i];
            const int guid = base + node.key;
            // TabOrder is the node's position in lv.nodes. Node 0 is the feeder's head, the only
            // one drawn with rule 8.
            t.lvNodes.add({guid, lvGuid, node.name, node.info, int(i)});
            AddCoors(t.coors, guid, node.x, node.y, 0, 0, i == 0);
            // Only consumer nodes get an LVConsumers row, keyed by the node's GUID.
            if (node.consumer)
                t.lvConsumers.add({guid, node.balance, node.phase, node.typeLoad, node.pust, node.cosFi, node.curve});
        }
        for (const DemoLvSegment& segment : lv.segments) {
            // phaseWire and neutralWire must point at live conductors. The phase wire supplies the
            // line's conductor key, its mark and its structure, and the neutral supplies only
            // ProvodNull.
            const DemoConductor& wire = *segment.phaseWire;
            // Info reads КЛ-0,4 кВ plus the mark for a cable, so a segment of АВБбШв 4х50 gives
            // "КЛ-0,4 кВ АВБбШв 4х50", and ВЛ-0,4 кВ plus the mark for a wire. State and Kpl are
            // always 1.
            t.lvLines.add({base + segment.key, lvGuid, base + lv.nodes[size_t(segment.node1)].key,
                           base + lv.nodes[size_t(segment.node2)].key,
                           QStringLiteral("%1-0,4 кВ %2").arg(wire.cable ? QStringLiteral("КЛ") : QStringLiteral("ВЛ"), wire.mark),
                           segment.phase, wire.ident, segment.neutralWire->ident, 1, segment.length, 1, segment.balance,
                           wire.structure});
        }
    }

    // These consumers hang on a medium-voltage node, found by index through guidOf, and keep their
    // own local key plus base.
    for (const DemoConsumerA& consumer : plan.consumersA)
        t.lvConsumersA.add({base + consumer.key, guidOf(consumer.owner), consumer.info});
}
