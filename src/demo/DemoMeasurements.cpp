/*
 * Generates random but mutually consistent samples and calculation results for one feeder and its
 * low-voltage lines, for each sample date, and appends them to bulk-insert tables.
 * WriteFeederMeasurements reserves result keys and builds one FeederMeasurements, which sums line
 * lengths, line counts and consumers per balance group from the plan once. For each date it then
 * calls write for the medium-voltage part and writeLv for each LV feeder. write draws substation
 * and generator loads, sums them into per-group GroupLoad totals, derives the head sample from
 * them and passes each group to WritePResult and WriteWResult. All of this draws from one
 * DemoRandom in a fixed order, so the order of calls shapes every value written.
 */
#include "demo/DemoMeasurements.h"

#include "demo/DemoReferences.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

const double kSqrt3 = std::sqrt(3.0);

// Rounds through DemoRandom::Round to `decimals` places, three by default, so stored values have a
// fixed precision.
double R(double value, int decimals = 3) { return DemoRandom::Round(value, decimals); }
// tan φ from cos φ, used to turn active power into reactive power; cosFi must lie in (0, 1].
// Example: cos φ 0.8 gives 0.6 / 0.8 = 0.75.
double Tan(double cosFi) { return std::sqrt(1.0 - cosFi * cosFi) / cosFi; }
// Squared form factor of a load curve with the given fill factor.
double FormFactor(double kzap) { return (2.0 * kzap + 1.0) / (3.0 * kzap); }
// Energy in thousands of kWh of a power (kW) over `hours` with the given fill factor.
double Energy(double power, double hours, double kzap) { return power * hours * kzap / 1000.0; }

// Lines of one balance group: lengths (km) and counts, overhead (P) and cable (C), and of those the
// ones switched off.
struct GroupLines {
    // Kilometres, summed from every line or section passed to add.
    double lengthP = 0, lengthC = 0, lengthPOff = 0, lengthCOff = 0;
    int countP = 0, countC = 0, countPOff = 0, countCOff = 0;

    // Adds one line or section to the cable or overhead totals; a switched-off one is counted both
    // in those totals and in the Off totals, so the Off values are always part of the totals,
    // never in addition to them.
    void add(bool cable, double length, bool off)
    {
        (cable ? lengthC : lengthP) += length;
        ++(cable ? countC : countP);
        if (off) {
            (cable ? lengthCOff : lengthPOff) += length;
            ++(cable ? countCOff : countPOff);
        }
    }
};

// Loads and losses of one balance group for one sample date: kW, kvar, kVA.
struct GroupLoad {
    // p and q sum the substation loads and pGen and qGen the generator output; trCu and trCuQ grow
    // with the square of each transformer's load factor, trXx and trXxQ are fixed per transformer,
    // clr and clrQ come from reactors at the head current, and snom sums the transformers' rated
    // power.
    double p = 0, q = 0, pGen = 0, qGen = 0;
    double trCu = 0, trCuQ = 0, trXx = 0, trXxQ = 0, clr = 0, clrQ = 0, clrS = 0;
    double snom = 0;
    int transformers = 0, reactors = 0;
};

void WritePResult(BulkInsert& table, int ident, int balance, const GroupLoad& g, const GroupLines& l, int abonents,
                  double lineShare, double cosFi, double fact)
{
    // Line losses are lineShare of the group's load and the two length terms are proportional to
    // cable and overhead length. Example: p 1000 kW and lineShare 0.03 give lineCu 30; 2 km of
    // cable give lineK 0.04; 5 km overhead give crown 0.005.
    const double lineCu = R(g.p * lineShare, 3);
    const double lineK = R(l.lengthC * 0.02, 3);
    const double crown = R(l.lengthP * 0.001, 4);
    const double losses = lineCu + lineK + crown + g.trCu + g.trXx + g.clr;
    const double lossesQ = lineCu * 1.2 + g.trCuQ + g.trXxQ + g.clrQ;
    // qc grows with cable and overhead length and is subtracted from the reactive power the group
    // takes in, while pTrans is load plus losses less generation.
    const double qc = R(l.lengthC * 10.0 + l.lengthP * 0.3, 2);
    const double pTrans = R(g.p + losses - g.pGen, 2);
    const double qTrans = R(g.q + lossesQ - g.qGen - qc, 2);
    // Zero for a group without transformers, where snom stays 0. Example: p 400, snom 630, cosFi
    // 0.9 give 400 / 567 = 0.705.
    const double kzagr = g.snom > 0 ? R(g.p / (g.snom * cosFi), 3) : 0.0;
    // The values are positional and must follow the column order of the table; the fact columns
    // are the same quantities scaled by one random factor per group.
    table.add({ident, balance, R(g.pGen, 2), R(g.qGen, 2), lineCu, lineK, crown, R(lineCu * 1.2, 3), R(g.trCu, 3),
               R(g.trCuQ, 3), R(g.trXx, 3), R(g.trXxQ, 3), R(g.clr, 3), R(g.clrQ, 3), qc, pTrans, qTrans, R(g.p, 2),
               R(g.q, 2), R(pTrans * fact, 2), R(qTrans * fact, 2), R(g.p * fact, 2), R(g.q * fact, 2), kzagr,
               R(g.snom, 1), g.transformers, 0.0, 0, R(g.clrS, 1), g.reactors, R(l.lengthP, 3), R(l.lengthC, 3),
               l.countP, l.countC, abonents, 0.0, 0, 0.0, 0, 0.0, 0, R(l.lengthPOff, 3), R(l.lengthCOff, 3),
               l.countPOff, l.countCOff});
}

// Energy counterpart of WritePResult for the same group, in thousands of kWh over `hours`: losses
// that depend on load are multiplied by `square`, those that depend only on length or on the
// transformer by `always`, and generator energy uses a fixed fill factor of 0.7.
void WriteWResult(BulkInsert& table, int ident, int balance, const GroupLoad& g, const GroupLines& l,
                  double lineShare, double hours, double kzap, double fact)
{
    // Load losses follow the square of the current (fill factor squared times the form factor);
    // no-load losses run all the time.
    const double square = hours * kzap * kzap * FormFactor(kzap) / 1000.0;
    // Example: 744 hours and kzap 0.5 give FormFactor 1.3333, square = 744 × 0.25 × 1.3333 / 1000
    // = 0.248 and always = 0.744.
    const double always = hours / 1000.0;
    const double lineCu = g.p * lineShare * square;
    const double lineK = l.lengthC * 0.02 * always;
    const double crown = l.lengthP * 0.001 * always;
    const double waPotr = Energy(g.p, hours, kzap), wrPotr = Energy(g.q, hours, kzap);
    const double waGen = Energy(g.pGen, hours, 0.7), wrGen = Energy(g.qGen, hours, 0.7);
    const double losses = lineCu + lineK + crown + (g.trCu + g.clr) * square + g.trXx * always;
    const double lossesQ = lineCu * 1.2 + (g.trCuQ + g.clrQ) * square + g.trXxQ * always;
    const double wrc = (l.lengthC * 10.0 + l.lengthP * 0.3) * always;
    const double waTrans = waPotr + losses - waGen, wrTrans = wrPotr + lossesQ - wrGen - wrc;
    // Unlike the power row, the sums are taken from unrounded values and each column is rounded
    // only here, to three decimals except crown.
    table.add({ident, balance, R(waGen), R(wrGen), R(lineCu), R(lineK), R(crown, 4), R(lineCu * 1.2), R(g.trCu * square),
               R(g.trCuQ * square), R(g.trXx * always), R(g.trXxQ * always), R(g.clr * square), R(g.clrQ * square),
               R(wrc), R(waTrans), R(wrTrans), R(waPotr), R(wrPotr), R(waTrans * fact), R(wrTrans * fact),
               R(waPotr * fact), R(wrPotr * fact)});
}

// Holds the per-group line totals and consumer counts of one plan, computed once in the
// constructor and reused for every date; t_, plan_ and random_ are references, so the tables, plan
// and random stream must outlive the object.
class FeederMeasurements {
public:
    FeederMeasurements(DemoTables& tables, const DemoFeederPlan& plan, int base, DemoRandom& random)
        : t_(tables), plan_(plan), base_(base), random_(random)
    {
        // Touches each node's group so lines_ has a key for every node, even one with no lines;
        // write seeds its groups from these keys.
        for (const DemoNode& node : plan.nodes)
            lines_[node.balance];
        for (const DemoLine& line : plan.lines) {
            // A line adds its own length only when provod is positive and it is cable or overhead;
            // its sections are added in any case, each by its conductor's cable flag, all under
            // the line's group and counted off when the line's state is 0.
            if (line.provod > 0 && (line.cable || line.overhead)) {
                lines_[line.balance].add(line.cable, line.length, line.state == 0);
                totalLength_ += line.length;
            }
            for (const DemoSection& section : line.sections) {
                lines_[line.balance].add(section.conductor->cable, section.length, line.state == 0);
                totalLength_ += section.length;
            }
        }
        // Consumers are counted in the balance group of the node that owns them; owner indexes
        // plan.nodes and must be in range.
        for (const DemoConsumerA& consumer : plan.consumersA)
            ++abonents_[plan.nodes[size_t(consumer.owner)].balance];
        for (const DemoLvFeeder& lv : plan.lvFeeders)
            for (const DemoLvNode& node : lv.nodes)
                if (node.consumer)
                    ++abonents_[plan.nodes[size_t(lv.owner)].balance];
        // Line losses grow with the length of the feeder.
        lineShare_ = std::clamp(0.02 + 0.0015 * totalLength_, 0.02, 0.09);
    }

    // Draws one date's loads and writes its samples and results; with secondCalculation it writes
    // a second result set under secondKey with loads scaled by 0.97.
    void write(const DemoSampleDate& date, int resultKey, bool secondCalculation, int secondKey);
    // Keeps its own per-group totals for the LV feeder and does not use lines_ or abonents_.
    void writeLv(const DemoLvFeeder& lv, const DemoSampleDate& date, int resultKey);

private:
    DemoTables& t_;
    const DemoFeederPlan& plan_;
    int base_;
    DemoRandom& random_;
    // std::map keeps groups in ascending order of balance, which fixes the order of result rows
    // and of the random draws made per group.
    std::map<int, GroupLines> lines_;
    std::map<int, int> abonents_;
    double totalLength_ = 0;
    // Replaced in the constructor by 0.02 + 0.0015 per km of totalLength_, clamped to 0.02–0.09:
    // 20 km give 0.05, about 47 km or more give 0.09.
    double lineShare_ = 0.03;
};

void FeederMeasurements::write(const DemoSampleDate& date, int resultKey, bool secondCalculation, int secondKey)
{
    // Seeded from lines_ so every known group gets result rows, even one with no load.
    std::map<int, GroupLoad> groups;
    for (const auto& [balance, lines] : lines_)
        groups[balance];
    const double unom = plan_.unom;
    double waLoads = 0;
    for (const DemoNode& node : plan_.nodes) {
        // Node keys are offsets from base_, the feeder's first key.
        const int guid = base_ + node.key;
        GroupLoad& g = groups[node.balance];
        if (node.kind == DemoNodeKind::Substation) {
            const DemoTransformer& tr = *node.transformer;
            // kz scales the node's load factor by the date's growth and ±8% noise, clamped to
            // 0.05–1.2. Example: snom 400, kz 0.6, cosFi 0.9 give p = 216 kW and q = 216 × 0.484 ≈
            // 104.6 kvar.
            const double kz = std::clamp(node.loadFactor * date.growth * random_.real(0.92, 1.08), 0.05, 1.2);
            const double p = R(tr.snom * kz * node.cosFi, 2), q = R(p * Tan(node.cosFi), 2);
            const double kzap = random_.real(0.45, 0.7);
            // wr is taken from the rounded wa, so the energy keeps the node's cos φ.
            const double wa = R(Energy(p, date.hours, kzap)), wr = R(wa * Tan(node.cosFi));
            t_.pLoads.add({date.ident, guid, 1, p, q});
            // p / (√3 · unom · cos φ) is the current in amperes for p in kW and unom in kV: 216 /
            // (1.732 × 10 × 0.9) ≈ 13.86 A.
            t_.wLoads.add({date.ident, guid, wa, wr, R(p / (kSqrt3 * unom * node.cosFi), 2), kzap, R(FormFactor(kzap), 4),
                           date.hours});
            g.p += p;
            g.q += q;
            // Load losses scale with kz², while no-load losses are fixed per transformer; uk and
            // ixx are percentages of snom.
            g.trCu += tr.pkz * kz * kz;
            g.trCuQ += tr.uk / 100.0 * tr.snom * kz * kz;
            g.trXx += tr.pxx;
            g.trXxQ += tr.ixx / 100.0 * tr.snom;
            g.snom += tr.snom;
            ++g.transformers;
            waLoads += wa;
        } else if (node.kind == DemoNodeKind::Generator) {
            // Generators run at 50–90% of pnom with q at 30% of p, and add to pGen and qGen rather
            // than to the load.
            const double p = R(node.pnom * random_.real(0.5, 0.9), 1), q = R(p * 0.3, 1);
            const double u = R(node.genUnom * random_.real(0.98, 1.03), 3);
            t_.pLoadsGenerators.add({date.ident, guid, p, q, u});
            t_.wLoadsGenerators.add({date.ident, guid, R(Energy(p, date.hours, 0.7)), R(Energy(q, date.hours, 0.7)), u,
                                     R(p / (kSqrt3 * u * 0.95), 2), 0.7, R(FormFactor(0.7), 4)});
            g.pGen += p;
            g.qGen += q;
        }
    }

    // The feeder head: the loads with their losses, less what the generators give.
    double p = 0, q = 0;
    // Each group adds its load plus lineShare_ of it and its transformer losses, less its
    // generation; reactor losses are left out because they depend on the head current computed
    // from this sum.
    for (const auto& [balance, g] : groups) {
        p += g.p * (1 + lineShare_) + g.trCu + g.trXx - g.pGen;
        q += g.q * (1 + lineShare_) + g.trCuQ + g.trXxQ - g.qGen;
    }
    double loads = 0;
    for (const auto& [balance, g] : groups)
        loads += g.p;
    // The floors keep the head positive when generation exceeds load, so cosFi and imax stay
    // finite: 500 kW of load give p at least 60 kW and q at least 30 kvar.
    p = R(std::max(p, 0.1 * loads + 10.0), 3);
    q = R(std::max(q, 0.05 * loads + 5.0), 3);
    const double u = R(unom * random_.real(1.02, 1.06), 3);
    const double cosFi = p / std::sqrt(p * p + q * q);
    const double imax = R(p / (kSqrt3 * u * cosFi), 2);
    for (const DemoNode& node : plan_.nodes) {
        if (node.kind != DemoNodeKind::Reactor)
            continue;
        // Reactor losses follow the square of the head current over the reactor's rated current:
        // at half the rated current each reactor adds 3 × dp × 0.25.
        const double share = imax / node.reactor->inom;
        GroupLoad& g = groups[node.balance];
        const double dp = 3 * node.reactor->dp * share * share; // three phases
        g.clr += dp;
        g.clrQ += dp * 30;
        g.clrS += kSqrt3 * node.reactor->unom * node.reactor->inom;
        ++g.reactors;
    }
    const double kzap = random_.real(0.5, 0.7);
    // Head energy is floored at a tenth of the substations' summed energy, and wr keeps the head's
    // q / p ratio.
    const double wa = R(std::max(Energy(p, date.hours, kzap), waLoads * 0.1)), wr = R(wa * q / p);
    const double sqrKfg = R(FormFactor(kzap), 4);
    t_.pSamples.add({date.ident, base_, u, p, q, wa, random_.real(1800, 3200, 0), date.temperature, date.hours});
    t_.wSamples.add({date.ident, base_, wa, wr, u, imax, kzap, sqrKfg, date.temperature, date.hours, 0});

    // Writes one calculation: the MV result row, then power and energy rows for each group in map
    // order with p and q scaled by `scale`; transformer and reactor losses are not scaled, and
    // each call draws fresh random factors.
    auto results = [&](int key, int calcType, double scale) {
        t_.mvResults.add({key, calcType, date.ident, base_, date.hours, u, R(imax * scale, 2), kzap, sqrKfg,
                          R(sqrKfg * random_.real(0.97, 1.03), 4), random_.real(1.5, 7.5, 2), random_.real(3, 9, 2),
                          random_.between(0, 3), date.temperature, 0});
        for (const auto& [balance, g] : groups) {
            GroupLoad scaled = g;
            scaled.p *= scale;
            scaled.q *= scale;
            const double fact = random_.real(0.97, 1.03);
            // abonents_ has entries only for groups with consumers, so a missing one means zero;
            // lines_ already holds every node's group.
            const int abonents = abonents_.count(balance) ? abonents_.at(balance) : 0;
            WritePResult(t_.pResultsAdd, key, balance, scaled, lines_[balance], abonents, lineShare_, cosFi, fact);
            WriteWResult(t_.wResultsAdd, key, balance, scaled, lines_[balance], lineShare_, date.hours, kzap, fact);
        }
    };
    // The first calculation has type 0 and unscaled loads; the second, only when requested, has
    // type 1 and loads 3% lower.
    results(resultKey, 0, 1.0);
    if (secondCalculation)
        results(secondKey, 1, 0.97);
}

void FeederMeasurements::writeLv(const DemoLvFeeder& lv, const DemoSampleDate& date, int resultKey)
{
    const int guid = base_ + lv.key;
    double phaseP[3] = {0, 0, 0}, phaseQ[3] = {0, 0, 0};
    struct Load {
        double p = 0, q = 0;
        int abonents = 0;
    };
    std::map<int, Load> loads;
    std::map<int, GroupLines> lines;
    // Each consumer draws 30–80% of pust grown by the date; its power goes to the phases whose
    // bits (0 to 2) are set in its mask, split in thirds when all three are set (7), otherwise
    // added in full to each set phase, so a mask of 3 adds the full p to two phases.
    for (const DemoLvNode& node : lv.nodes) {
        if (!node.consumer)
            continue;
        const double p = R(node.pust * random_.real(0.3, 0.8) * date.growth, 2);
        const double q = p * Tan(node.cosFi);
        t_.lvPLoads.add({date.ident, base_ + node.key, 3, p, node.cosFi});
        for (int phase = 0; phase < 3; ++phase) {
            if (node.phase == 7) {
                phaseP[phase] += p / 3;
                phaseQ[phase] += q / 3;
            } else if (node.phase & (1 << phase)) {
                phaseP[phase] += p;
                phaseQ[phase] += q;
            }
        }
        Load& load = loads[node.balance];
        load.p += p;
        load.q += q;
        ++load.abonents;
    }

    // Lengths: the three-phase trunk, single-phase branches and the longest path from the head.
    std::vector<double> reach(lv.nodes.size(), 0.0);
    double threePhase = 0, singlePhase = 0, longest = 0, headSize = 0, headLength = 0;
    for (const DemoLvSegment& s : lv.segments) {
        (s.phase == 7 ? threePhase : singlePhase) += s.length;
        // The distance of node1 from the head must already be known, so each segment's node1 has
        // to be reached by an earlier segment or be the head; node indexes must lie within
        // lv.nodes.
        reach[size_t(s.node2)] = reach[size_t(s.node1)] + s.length;
        longest = std::max(longest, reach[size_t(s.node2)]);
        lines[s.balance].add(s.phaseWire->cable, s.length, false);
        // Creates the group's Load entry so a group with lines but no consumers still gets result
        // rows.
        loads[s.balance];
        // The first segment leaving node 0 gives the head conductor's f and length.
        if (s.node1 == 0 && headSize == 0) {
            headSize = s.phaseWire->f;
            headLength = s.length;
        }
    }

    double u[3], i[3], imax[3], u2[3], cosFi[3];
    for (int phase = 0; phase < 3; ++phase) {
        u[phase] = random_.real(228, 236, 1);
        const double s = std::sqrt(phaseP[phase] * phaseP[phase] + phaseQ[phase] * phaseQ[phase]);
        // A phase with no load gets cos φ 0.95 instead of dividing 0 by 0.
        cosFi[phase] = s > 0 ? R(phaseP[phase] / s, 3) : 0.95;
        // s is in kVA and u in volts, so s × 1000 / u is amperes: 46 kVA at 230 V give 200 A.
        i[phase] = R(s * 1000.0 / u[phase], 1);
        imax[phase] = R(i[phase] * random_.real(1.2, 1.5), 1);
        u2[phase] = R(u[phase] - random_.real(4, 14), 1);
    }
    double p = 0, q = 0;
    for (int phase = 0; phase < 3; ++phase) {
        p += phaseP[phase];
        q += phaseQ[phase];
    }
    const double kzap = random_.real(0.35, 0.55), kdp = random_.real(1.1, 1.5, 2);
    const double sqrKfg = R(FormFactor(kzap), 4);
    t_.lvWSamples.add({date.ident, guid, 2, u[0], u[1], u[2], i[0], i[1], i[2], imax[0], imax[1], imax[2], u2[0], u2[1],
                       u2[2], cosFi[0], cosFi[1], cosFi[2], R(Energy(p, date.hours, kzap)), R(Energy(q, date.hours, kzap)),
                       date.hours, kdp, kzap, sqrKfg, date.temperature});
    // The length ratio is total length over the longest path, or 1 when the feeder has no
    // segments.
    t_.lvResults.add({resultKey, 0, date.ident, guid, u[0], u[1], u[2], i[0], i[1], i[2], imax[0], imax[1], imax[2],
                      cosFi[0], cosFi[1], cosFi[2], date.hours, date.temperature, u2[0], u2[1], u2[2], R(threePhase),
                      0.0, R(singlePhase), kdp, sqrKfg, longest > 0 ? R((threePhase + singlePhase) / longest, 3) : 1.0,
                      headSize, headLength, random_.real(4, 10, 2)});

    // The same load-squared factor as in WriteWResult, with this feeder's own kzap.
    const double square = date.hours * kzap * kzap * FormFactor(kzap) / 1000.0;
    for (const auto& [balance, load] : loads) {
        const GroupLines& l = lines[balance];
        // Losses of each group are a random 4–8% of its p, and 40% of that share of its q; pCalc
        // and qCalc add them to the load.
        const double share = random_.real(0.04, 0.08);
        const double dp = R(load.p * share, 3), dq = R(load.q * share * 0.4, 3);
        const double pCalc = R(load.p + dp, 2), qCalc = R(load.q + dq, 2);
        const double fact = random_.real(0.95, 1.05);
        t_.lvPResultsAdd.add({resultKey, balance, 0.0, 0.0, dp, dq, pCalc, qCalc, R(pCalc * fact, 2), R(qCalc * fact, 2),
                              load.abonents, R(l.lengthP), R(l.lengthC), l.countP, l.countC, 0.0, 0.0, 0, 0});
        const double waCalc = Energy(pCalc, date.hours, kzap), wrCalc = Energy(qCalc, date.hours, kzap);
        // Loss energy uses `square`, while the calculated energy uses the plain fill factor.
        t_.lvWResultsAdd.add({resultKey, balance, 0.0, 0.0, R(dp * square), R(dq * square), R(waCalc), R(wrCalc),
                              R(waCalc * fact), R(wrCalc * fact)});
    }
}

} // namespace

void WriteFeederMeasurements(DbConnection& connection, DemoTables& tables, const DemoFeederPlan& plan, int base,
                             const std::vector<DemoSampleDate>& dates, DemoRandom& random)
{
    // Returns before any random draw or key reservation, so an empty date list leaves the stream
    // and the key counters untouched.
    if (dates.empty())
        return;
    // Some feeders also keep a sample "by the given loads" and a second calculation of the last date.
    const bool givenLoads = random.chance(0.2);
    const bool secondCalculation = random.chance(0.3);
    // One MV key per date plus one for the second calculation of the last date; one LV key per LV
    // feeder per date, reserved only when the plan has LV feeders.
    int mvKey = ReserveKeys(connection, "MVResultsIdent", int(dates.size()) + (secondCalculation ? 1 : 0));
    int lvKey = plan.lvFeeders.empty() ? 0
                                       : ReserveKeys(connection, "LVResultsIdent", int(plan.lvFeeders.size() * dates.size()));

    FeederMeasurements measurements(tables, plan, base, random);
    // Keys are taken in the order they were reserved: each date's key, then the second key on the
    // last date, and LV keys in turn per date and feeder.
    for (size_t d = 0; d < dates.size(); ++d) {
        const bool last = d + 1 == dates.size();
        const int key = mvKey++;
        const int second = last && secondCalculation ? mvKey++ : 0;
        measurements.write(dates[d], key, last && secondCalculation, second);
        // The given-loads sample is written only for the first date, with -1 energies, a fill
        // factor of 0.5, 8760 hours and empty QVariant values in the remaining columns.
        if (givenLoads && d == 0)
            tables.wSamples.add({dates[d].ident, base, -1.0, -1.0, plan.unom, QVariant(), 0.5, QVariant(), QVariant(),
                                 8760.0, 2});
        for (const DemoLvFeeder& lv : plan.lvFeeders)
            measurements.writeLv(lv, dates[d], lvKey++);
    }
}
