/*
 * Plans one demo feeder in memory as a tree of nodes and lines. It starts with a head node and its
 * cell joined by a breaker, adds an optional reactor and a cable to the first pole, then grows
 * poles, substations and generators at random until a node target is reached. Planner holds the
 * growing plan together with the list of pole indices and the current tip pole, which most new
 * poles and branches attach to. Objects the feeder must carry are queued and placed before room
 * runs out. Layout then gives every node coordinates, assignKeys numbers all objects in one
 * sequence, and the random source and substation counter are shared with the caller.
 */
#include "demo/DemoFeeder.h"

#include "demo/DemoNames.h"

#include <algorithm>
#include <cmath>

namespace {

using DemoNames::Fit;

// Bounds for the number of medium-voltage nodes in plan_.nodes; the 0.38 kV nodes are counted
// separately.
constexpr int kMinNodes = 20;
constexpr int kMaxNodes = 200;

// Things a feeder must carry; each is placed once somewhere in the tree.
enum class Must { Generator, SplitWinding, ThreeWinding, Auto, Sections, LvNetwork };

// Nodes a queued item adds to plan_.nodes, used to reserve room. A substation adds itself and its
// low-voltage bus, a generator or a multi-section pole adds one.
int NodesFor(Must item)
{
    switch (item) {
    case Must::Generator:
    case Must::Sections: return 1;
    default: return 2; // a substation: its node and its low-voltage bus
    }
}

// Voltage label for line descriptions: anything under 7 kV is labelled 6, everything else 10.
QString Kv(double unom) { return unom < 7.0 ? QStringLiteral("6") : QStringLiteral("10"); }

// Four significant digits with a decimal comma, so 0.4 becomes "0,4".
QString Decimal(double value) { return QString::number(value, 'g', 4).replace(QLatin1Char('.'), QLatin1Char(',')); }

// Drawing directions in steps of 45 degrees: unit vectors without trigonometric functions.
void Direction(int step, double& dx, double& dy)
{
    // Diagonal steps are scaled by sqrt(0.5) so that every vector has length 1.
    const double s = std::sqrt(0.5);
    static const double xs[] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const double ys[] = {0, 1, 1, 1, 0, -1, -1, -1};
    // Normalises negative steps, so step -1 gives d = 7, which is the vector (1, -1) scaled to
    // unit length.
    const int d = ((step % 8) + 8) % 8;
    const bool diagonal = d % 2 == 1;
    dx = diagonal ? xs[d] * s : xs[d];
    dy = diagonal ? ys[d] * s : ys[d];
}

// Lays a tree out from its root at (100, 0): the first child goes on in its parent's direction, the
// next ones turn by 90, -90, 45 and -45 degrees, a little further away the deeper they are.
template <class Node>
void Layout(std::vector<Node>& nodes, int step)
{
    // Builds child lists from parent indices; this needs node 0 to be the root and every other
    // node to name a valid parent.
    std::vector<std::vector<int>> children(nodes.size());
    for (size_t i = 1; i < nodes.size(); ++i)
        children[size_t(nodes[i].parent)].push_back(int(i));
    struct Item {
        int node, direction, level;
    };
    // Depth-first walk on an explicit stack; a child's position is set before it is pushed, so its
    // own children always start from a placed parent.
    std::vector<Item> stack{{0, 0, 0}};
    nodes[0].x = 100;
    nodes[0].y = 0;
    static const int turns[] = {0, 2, -2, 1, -1};
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        const auto& kids = children[size_t(item.node)];
        for (size_t k = 0; k < kids.size(); ++k) {
            // Turns are counted in 45-degree steps, and the index is capped at 4, so the sixth
            // child and any after it all take the -45 degree turn.
            const int direction = item.direction + turns[std::min<size_t>(k, 4)];
            const int level = k == 0 ? item.level : item.level + 1;
            // For example, with step 150, the second child of a level-0 node gets level 1 and
            // length 150 + 10 + 5 = 165.
            const double length = k == 0 ? step : step + 10 + 5 * level;
            double dx = 0, dy = 0;
            Direction(direction, dx, dy);
            Node& child = nodes[size_t(kids[k])];
            // Offsets are truncated toward zero.
            child.x = nodes[size_t(item.node)].x + int(std::trunc(dx * length));
            child.y = nodes[size_t(item.node)].y + int(std::trunc(dy * length));
            stack.push_back({kids[k], direction, level});
        }
    }
}

class Planner {
public:
    Planner(const DemoFeederOutline& outline, const DemoReferences& refs, DemoRandom& random, int& substationNumber)
        : outline_(outline), refs_(refs), random_(random), substationNumber_(substationNumber)
    {
        plan_.unom = outline.unom;
        // Drawn once per feeder; an urban feeder gets far more cable lines and cable taps.
        urban_ = random_.chance(0.3);
    }

    DemoFeederPlan run();

private:
    int addNode(DemoNodeKind kind, int parent, const QString& name, const QString& info);
    DemoLine& addLine(int node1, int node2, const QString& info);
    void conductorLine(int node1, int node2, const DemoConductor& conductor, double length);
    const DemoConductor& anyConductor(bool cable);
    int addPole(int parent, bool sections);
    void addSubstation(int kind, int lvLines);
    void addGenerator();
    void addLvFeeder(int owner, int number, bool cables);
    // Picks uniformly among every pole placed so far; run adds the first pole before anything
    // calls this.
    int anyPole() { return poles_[size_t(random_.below(int(poles_.size())))]; }
    void assignKeys();

    const DemoFeederOutline& outline_;
    const DemoReferences& refs_;
    DemoRandom& random_;
    int& substationNumber_;
    DemoFeederPlan plan_;
    bool urban_ = false;
    std::vector<int> poles_;
    int tip_ = 0;
    int poleNumber_ = 0;
    int generatorCount_ = 0;
};

DemoFeederPlan Planner::run()
{
    const double u = random_.unit();
    // u * sqrt(u) skews toward small feeders. For u = 0.5, 181 * 0.354 = 63.99 truncates to 63, so
    // the target is 83.
    int target = kMinNodes + int((kMaxNodes - kMinNodes + 1) * u * std::sqrt(u));
    // A showcase feeder gets at least 48 nodes so that all six queued items fit.
    if (outline_.showcase)
        target = std::max(target, 48);
    target = std::clamp(target, kMinNodes, kMaxNodes);

    const QString village = DemoNames::Village(random_);
    plan_.name = Fit(QStringLiteral("Ф-%1 %2").arg(outline_.number).arg(village), 32);
    // A random day within 5 * 365 days of a fixed start.
    plan_.dkor = QDate(2019, 1, 1).addDays(random_.below(5 * 365));

    const int head = addNode(DemoNodeKind::Head, -1, plan_.name,
                             Fit(QStringLiteral("ПС %1, яч. %2").arg(outline_.centre).arg(outline_.number), 48));
    const int cell = addNode(DemoNodeKind::Cell, head, QStringLiteral("яч.%1").arg(outline_.number),
                             QStringLiteral("Линейная ячейка %1").arg(outline_.number));
    DemoLine& breaker = addLine(head, cell, QStringLiteral("Выключатель Q%1 %2").arg(outline_.number).arg(refs_.breaker.mark));
    breaker.provod = refs_.breaker.ident;
    breaker.idop1 = breaker.idop2 = refs_.breaker.inom;

    int outlet = cell;
    const auto reactors = refs_.reactorsFor(outline_.unom);
    // A reactor is placed only if the references hold one for this voltage. A showcase feeder
    // always gets one in that case; any other feeder gets one with an 8% chance.
    if (!reactors.empty() && (outline_.showcase || random_.chance(0.08))) {
        const DemoReactor* reactor = reactors[size_t(random_.below(int(reactors.size())))];
        outlet = addNode(DemoNodeKind::Reactor, cell, QStringLiteral("LR%1").arg(outline_.number),
                         Fit(QStringLiteral("Реактор %1").arg(reactor->mark), 48));
        plan_.nodes[size_t(outlet)].transf = reactor->ident;
        plan_.nodes[size_t(outlet)].reactor = reactor;
        conductorLine(cell, outlet, anyConductor(true), 0.01);
    }
    const int first = addNode(DemoNodeKind::Pole, outlet, QStringLiteral("оп.1"), QStringLiteral("Концевая опора 1"));
    poleNumber_ = 1;
    conductorLine(outlet, first, anyConductor(true), random_.real(0.1, 0.8));
    // Two parallel cables double both current limits; with kpl left at 1 the multiplications
    // change nothing.
    if (random_.chance(0.2))
        plan_.lines.back().kpl = 2;
    plan_.lines.back().idop1 *= plan_.lines.back().kpl;
    plan_.lines.back().idop2 *= plan_.lines.back().kpl;
    // The first pole seeds both poles_ and tip_.
    poles_.push_back(first);
    tip_ = first;

    std::vector<Must> musts;
    if (outline_.showcase) {
        // The showcase queue puts the 0.38 kV network first so that it is placed early.
        musts = {Must::LvNetwork, Must::Generator, Must::SplitWinding, Must::ThreeWinding, Must::Auto, Must::Sections};
    } else {
        if (random_.chance(0.15))
            musts.push_back(Must::Generator);
        if (random_.chance(0.04))
            musts.push_back(Must::SplitWinding);
        if (random_.chance(0.04))
            musts.push_back(Must::ThreeWinding);
        if (random_.chance(0.03))
            musts.push_back(Must::Auto);
    }

    while (int(plan_.nodes.size()) < target) {
        const int remaining = target - int(plan_.nodes.size());
        int needed = 0;
        for (Must m : musts)
            needed += NodesFor(m);
        // room asks whether one ordinary node still leaves space for every queued item. For
        // example, remaining 5 with a generator and two substations queued (1 + 2 + 2 = 5) gives
        // false, so the next queued item is placed at once.
        const bool room = remaining - 1 >= needed;
        if (!musts.empty() && (!room || random_.chance(0.1))) {
            // Queued items leave in order, first in first out.
            const Must item = musts.front();
            musts.erase(musts.begin());
            switch (item) {
            case Must::Generator: addGenerator(); break;
            case Must::SplitWinding: addSubstation(5, 0); break;
            case Must::ThreeWinding: addSubstation(6, 0); break;
            case Must::Auto: addSubstation(7, 0); break;
            case Must::Sections: addPole(tip_, true); break;
            case Must::LvNetwork: addSubstation(4, 2); break;
            }
            continue;
        }
        // An ordinary substation adds two nodes, so it needs remaining - 2 >= needed.
        if (remaining - 2 >= needed && random_.chance(0.4)) {
            const int lvLines = random_.chance(0.1) ? random_.between(1, 2) : 0;
            addSubstation(4, lvLines);
        } else {
            // 65% of new poles extend from the tip; the rest branch off a random pole. 4% of them
            // carry a multi-section line.
            addPole(random_.chance(0.65) ? tip_ : anyPole(), random_.chance(0.04));
        }
    }
    // The last tip becomes the starting point for a link to a neighbouring feeder.
    plan_.tieNode = tip_;
    Layout(plan_.nodes, 150);
    for (DemoLvFeeder& lv : plan_.lvFeeders)
        Layout(lv.nodes, 60);
    assignKeys();
    return std::move(plan_);
}

int Planner::addNode(DemoNodeKind kind, int parent, const QString& name, const QString& info)
{
    DemoNode node;
    node.kind = kind;
    node.parent = parent;
    node.name = Fit(name, 48);
    node.info = Fit(info, 48);
    // A child inherits its parent's balance; substations and generators override it afterwards.
    if (parent >= 0)
        node.balance = plan_.nodes[size_t(parent)].balance;
    plan_.nodes.push_back(node);
    return int(plan_.nodes.size()) - 1;
}

DemoLine& Planner::addLine(int node1, int node2, const QString& info)
{
    DemoLine line;
    line.node1 = node1;
    line.node2 = node2;
    line.info = Fit(info, 100);
    // The line takes the balance of its downstream node as it is at this moment, which is why
    // callers set node balances before they add the line.
    line.balance = plan_.nodes[size_t(node2)].balance;
    plan_.lines.push_back(line);
    // The reference stays valid only until the next push_back into plan_.lines.
    return plan_.lines.back();
}

const DemoConductor& Planner::anyConductor(bool cable)
{
    if (cable)
        return random_.pick(outline_.unom < 7.0 ? refs_.cable6 : refs_.cable10);
    // Overhead conductors are protected wire 20% of the time and bare overhead wire otherwise.
    return random_.pick(random_.chance(0.2) ? refs_.protectedWire : refs_.overhead);
}

void Planner::conductorLine(int node1, int node2, const DemoConductor& conductor, double length)
{
    const QString kind = conductor.cable ? QStringLiteral("КЛ") : conductor.structure == 3 ? QStringLiteral("ВЛЗ")
                                                                                          : QStringLiteral("ВЛ");
    DemoLine& line = addLine(node1, node2, QStringLiteral("%1-%2 кВ %3").arg(kind, Kv(outline_.unom), conductor.mark));
    line.provod = conductor.ident;
    line.length = length;
    line.structure = conductor.structure;
    line.cable = conductor.cable;
    line.overhead = !conductor.cable;
    line.idop1 = conductor.idop;
    // Overhead wires carry more in winter; a cable in the ground does not gain much.
    line.idop2 = conductor.cable ? conductor.idop : std::round(conductor.idop * 1.25);
}

int Planner::addPole(int parent, bool sections)
{
    ++poleNumber_;
    const int node = addNode(DemoNodeKind::Pole, parent, QStringLiteral("оп.%1").arg(poleNumber_),
                             QStringLiteral("Опора %1").arg(poleNumber_));
    // Drawn on every call, including for multi-section lines. Index 0, with weight 8 against 92,
    // makes the line a switching device.
    const int roll = random_.weighted({8, 92});
    if (sections) {
        DemoLine& line = addLine(parent, node, QString());
        // -2 marks a line made of several sections.
        line.provod = -2;
        line.structure = 1;
        const int count = random_.between(2, 3);
        bool withCable = false;
        // The line's limit is the smallest limit of its sections.
        double idop = 1e9;
        for (int i = 0; i < count; ++i) {
            // Only the second section can be a cable.
            const bool cable = i == 1 && random_.chance(0.6);
            const DemoConductor& conductor = anyConductor(cable);
            withCable = withCable || cable;
            line.sections.push_back({&conductor, random_.real(0.05, 0.6)});
            line.length += line.sections.back().length;
            idop = std::min(idop, double(conductor.idop));
        }
        line.length = DemoRandom::Round(line.length, 3);
        line.idop1 = line.idop2 = idop;
        line.overhead = true;
        line.cable = withCable;
        line.info = withCable ? QStringLiteral("ВЛ-%1 кВ с кабельной вставкой").arg(Kv(outline_.unom))
                              : QStringLiteral("ВЛ-%1 кВ, %2 участка").arg(Kv(outline_.unom)).arg(count);
    } else if (roll == 0) {
        const int device = random_.weighted({60, 25, 15});
        const DemoSwitch& sw = device == 0 ? refs_.disconnector : device == 1 ? refs_.loadSwitch : refs_.recloser;
        DemoLine& line = addLine(parent, node, QStringLiteral("%1 Р-%2").arg(sw.mark).arg(poleNumber_));
        line.provod = sw.ident;
        line.idop1 = line.idop2 = sw.inom;
        // About 5% of switching devices start open.
        line.state = random_.chance(0.05) ? 0 : 1;
    } else {
        const bool cable = random_.chance(urban_ ? 0.7 : 0.08);
        conductorLine(parent, node, anyConductor(cable), cable ? random_.real(0.05, 0.5) : random_.real(0.05, 0.8));
    }
    // The tip moves when the new pole extends the tip, and otherwise half the time, so side
    // branches can become the new tip.
    if (parent == tip_ || random_.chance(0.5))
        tip_ = node;
    poles_.push_back(node);
    return node;
}

void Planner::addSubstation(int kind, int lvLines)
{
    const auto choices = refs_.transformersFor(kind, outline_.unom);
    const DemoTransformer* transformer = choices[size_t(random_.below(int(choices.size())))];
    const int number = ++substationNumber_;
    const int parent = random_.chance(0.3) ? tip_ : anyPole();
    // Only kind 4 chooses among three station types; every other kind is type 2.
    const int tpType = kind == 4 ? 1 + random_.weighted({55, 30, 15}) : 2; // КТП, ЗТП, МТП
    const QString place = random_.chance(0.5) ? DemoNames::Village(random_)
                                              : QStringLiteral("ул. %1").arg(DemoNames::Street(random_));
    const int node = addNode(DemoNodeKind::Substation, parent, QStringLiteral("ТП-%1").arg(number),
                             QStringLiteral("ТП-%1 %2").arg(number).arg(place));
    DemoNode& tp = plan_.nodes[size_t(node)];
    tp.transf = transformer->ident;
    tp.transformer = transformer;
    tp.tpType = tpType;
    static const int taps[] = {0, 1, -1, 2, -2};
    tp.positionOtp = taps[random_.weighted({60, 15, 15, 5, 5})];
    tp.balance = kind == 4 ? 1 + random_.weighted({70, 20, 6, 3, 1}) : 1 + random_.weighted({60, 40});
    tp.loadFactor = random_.real(0.15, 0.75);
    tp.cosFi = random_.real(0.85, 0.95);
    tp.deltaX = 10;
    tp.deltaY = -25;
    // Type 2 stations and urban feeders are fed by cable.
    const bool cable = tpType == 2 || urban_;
    conductorLine(parent, node, anyConductor(cable), cable ? random_.real(0.03, 0.3) : random_.real(0.01, 0.12));
    // Prefixes the conductor description with the tap's substation name and is fitted to 100
    // characters again.
    plan_.lines.back().info = Fit(QStringLiteral("Отпайка на ТП-%1 %2").arg(number).arg(plan_.lines.back().info), 100);

    const QString low = Decimal(transformer->unomLow);
    const int bus = addNode(DemoNodeKind::LowBus, node, QStringLiteral("РУ-%1 кВ").arg(low),
                            QStringLiteral("РУ-%1 кВ ТП-%2").arg(low).arg(number));
    DemoLine& branch = addLine(node, bus, QStringLiteral("Т-1 %1").arg(transformer->mark));
    branch.provod = -1;
    // Rated current is S / (sqrt(3) * U). With snom 400 and unom 10 this gives 400 / 17.32 = 23.1;
    // with a low voltage of 0.4 it gives 577.4.
    branch.idop1 = DemoRandom::Round(transformer->snom / (std::sqrt(3.0) * transformer->unom), 1);
    branch.idop2 = DemoRandom::Round(transformer->snom / (std::sqrt(3.0) * transformer->unomLow), 1);

    // Only kind 4 gets 0.38 kV lines or consumers.
    if (kind != 4)
        return;
    for (int i = 0; i < lvLines; ++i)
        addLvFeeder(node, i + 1, outline_.showcase && i == 0);
    // Consumers are added only to substations without 0.38 kV lines, 20% of the time.
    if (lvLines == 0 && random_.chance(0.2)) {
        const int count = random_.between(1, 2);
        for (int i = 0; i < count; ++i)
            plan_.consumersA.push_back({0, node, DemoNames::Organisation(random_)});
    }
}

void Planner::addGenerator()
{
    ++generatorCount_;
    const int parent = anyPole();
    const int node = addNode(DemoNodeKind::Generator, parent, QStringLiteral("G%1").arg(generatorCount_),
                             DemoNames::PowerPlant(random_));
    DemoNode& g = plan_.nodes[size_t(node)];
    g.balance = 1 + random_.weighted({30, 50, 20});
    g.baseGenerator = random_.chance(0.2) ? 1 : 0;
    g.genUnom = outline_.unom < 7.0 ? 6.3 : 10.5;
    g.pnom = random_.real(300, 2000, 0);
    // Reactive limits are -30% and +60% of pnom, so pnom 1000 gives -300 and 600.
    g.qmin = -std::round(g.pnom * 0.3);
    g.qmax = std::round(g.pnom * 0.6);
    g.deltaX = 10;
    g.deltaY = -25;
    const bool cable = random_.chance(0.4);
    conductorLine(parent, node, anyConductor(cable), random_.real(0.1, 1.5));
}

void Planner::addLvFeeder(int owner, int number, bool cables)
{
    DemoLvFeeder lv;
    lv.owner = owner;
    const QString street = DemoNames::Street(random_);
    lv.name = Fit(QStringLiteral("Л-%1 ул. %2").arg(number).arg(street), 32);
    lv.typeLoad = 1 + random_.weighted({60, 15, 25});
    lv.dkor = plan_.dkor.addDays(random_.below(400));
    const int style = cables ? 2 : random_.weighted({30, 45, 25});
    const std::vector<DemoConductor>& wires = style == 0 ? refs_.lvOverhead : style == 1 ? refs_.lvInsulated : refs_.lvCable;
    const QString tp = plan_.nodes[size_t(owner)].name;

    const int count = random_.between(5, 14);
    DemoLvNode head;
    head.name = QStringLiteral("РУ-0,4 кВ");
    head.info = QStringLiteral("Шины 0,4 кВ %1").arg(tp);
    lv.nodes.push_back(head);
    // Counts each node's children so that leaves can be recognised once the tree is complete.
    std::vector<int> childCount(size_t(count), 0);
    for (int i = 1; i < count; ++i) {
        DemoLvNode node;
        // The parent always has a lower index: 70% of the time the previous node, otherwise a
        // random earlier one, with node 0 as the head bus.
        node.parent = random_.chance(0.7) ? i - 1 : random_.below(i);
        node.name = QStringLiteral("оп.%1").arg(i);
        node.info = QStringLiteral("Опора %1").arg(i);
        ++childCount[size_t(node.parent)];
        lv.nodes.push_back(node);
    }
    int house = 0;
    for (int i = 1; i < count; ++i) {
        DemoLvNode& node = lv.nodes[size_t(i)];
        // Every leaf is a consumer; inner poles are consumers half the time.
        node.consumer = childCount[size_t(i)] == 0 || random_.chance(0.5);
        if (!node.consumer)
            continue;
        // House numbers grow by 1 to 3, so each consumer on the street gets a distinct number.
        house += random_.between(1, 3);
        node.info = QStringLiteral("ул. %1, д. %2").arg(street).arg(house);
        node.typeLoad = lv.typeLoad;
        // Only some leaves are single-phase, taking one bit out of 1, 2 or 4; 7 means all three
        // phases.
        node.phase = childCount[size_t(i)] == 0 && random_.chance(0.4) ? (1 << random_.below(3)) : 7;
        node.balance = random_.chance(0.15) ? 2 : 1;
        node.curve = random_.between(1, 4);
        node.pust = node.typeLoad == 2 ? random_.real(20, 80, 1) : random_.real(5, 15, 1);
        node.cosFi = random_.real(0.9, 0.97, 2);
    }
    for (int i = 1; i < count; ++i) {
        DemoLvSegment segment;
        segment.node1 = lv.nodes[size_t(i)].parent;
        segment.node2 = i;
        // Non-consumer segments are three-phase.
        segment.phase = lv.nodes[size_t(i)].consumer ? lv.nodes[size_t(i)].phase : 7;
        // A cable line leaves the substation with its heaviest cable.
        segment.phaseWire = style == 2 && segment.node1 == 0 ? &wires.back() : &random_.pick(wires);
        // Bare overhead lines use a separate neutral wire; the other styles reuse the phase
        // conductor.
        segment.neutralWire = style == 0 ? &refs_.lvNeutral : segment.phaseWire;
        segment.length = random_.real(0.02, 0.08);
        segment.balance = lv.nodes[size_t(i)].consumer ? lv.nodes[size_t(i)].balance : 1;
        lv.segments.push_back(segment);
    }
    plan_.lvFeeders.push_back(std::move(lv));
}

void Planner::assignKeys()
{
    // Numbers nodes, then lines, then 0.38 kV objects, then consumers in one sequence, so the head
    // node takes key 0.
    int key = 0;
    for (DemoNode& node : plan_.nodes) {
        node.key = key++;
        if (node.transformer && node.transformer->kind >= 5)
            ++key; // the transformer's star point
    }
    for (DemoLine& line : plan_.lines)
        line.key = key++;
    for (DemoLvFeeder& lv : plan_.lvFeeders) {
        // A 0.38 kV line shares its key with its own first node.
        lv.key = key;
        for (DemoLvNode& node : lv.nodes)
            node.key = key++;
        for (DemoLvSegment& segment : lv.segments)
            segment.key = key++;
    }
    for (DemoConsumerA& consumer : plan_.consumersA)
        consumer.key = key++;
    // The total includes the keys skipped for star points.
    plan_.keyCount = key;
}

} // namespace

DemoFeederPlan PlanDemoFeeder(const DemoFeederOutline& outline, const DemoReferences& refs, DemoRandom& random,
                              int& substationNumber)
{
    return Planner(outline, refs, random, substationNumber).run();
}
