#include "demo/DemoNetwork.h"

#include "database/Schema.h"

#include "database/DbError.h"
#include "demo/DemoFeeder.h"
#include "demo/DemoMeasurements.h"
#include "demo/DemoNames.h"
#include "demo/DemoReferences.h"
#include "demo/DemoWriter.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

namespace {

// Random streams of the parts of the network; each part draws from its own, so that a change in one
// part leaves the others as they were.
enum Stream : uint64_t { HierarchyStream = 1, SchemeStream = 2, MeasurementStream = 3, LinkStream = 4 };

// About eight feeders hang on a busbar section, two sections on a supply centre, three centres in a
// district and three districts in a networks enterprise; each level has at least two members when
// the level below has room for them, so that even a small network shows several of each.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }
int Level(int below, int perMember) { return std::max(CeilDiv(below, perMember), std::min(below, 2)); }

// The member of the level above that member `index` of `count` hangs on, `parents` in all.
int ParentOf(int index, int count, int parents) { return int(qint64(index) * parents / count); }

// Every third supply centre feeds a 6 kV network, the others 10 kV.
double CentreVoltage(int centre) { return centre % 3 == 1 ? 6.0 : 10.0; }

struct Hierarchy {
    std::vector<int> sections;       // GUID of each section
    std::vector<int> sectionCentre;  // its supply centre
};

Hierarchy WriteHierarchy(DbConnection& connection, int feeders, DemoRandom& random)
{
    const int sections = CeilDiv(feeders, 8);
    const int centres = Level(sections, 2);
    const int districts = Level(centres, 3);
    const int enterprises = Level(districts, 3);
    int key = ReserveKeys(connection, "GUIDIdent", 1 + enterprises + districts + centres + sections);

    const int company = key++;
    connection.execute(QStringLiteral(R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))"),
                       {company, DemoNames::Company()});
    std::vector<int> enterpriseKeys, districtKeys, centreKeys;
    for (int i = 0; i < enterprises; ++i) {
        enterpriseKeys.push_back(key++);
        connection.execute(QStringLiteral(R"(insert into "PES" (GUID, "Name", "OwnerGUID") values (?, ?, ?))"),
                           {enterpriseKeys.back(), DemoNames::Enterprise(i), company});
    }
    for (int i = 0; i < districts; ++i) {
        districtKeys.push_back(key++);
        connection.execute(QStringLiteral(R"(insert into "RES" (GUID, "Name", "OwnerGUID") values (?, ?, ?))"),
                           {districtKeys.back(), DemoNames::District(i), enterpriseKeys[size_t(ParentOf(i, districts, enterprises))]});
    }
    for (int i = 0; i < centres; ++i) {
        centreKeys.push_back(key++);
        connection.execute(QStringLiteral(R"(insert into "Centers" (GUID, "Name", "OwnerGUID") values (?, ?, ?))"),
                           {centreKeys.back(), DemoNames::Centre(i, CentreVoltage(i)),
                            districtKeys[size_t(ParentOf(i, centres, districts))]});
    }
    Hierarchy hierarchy;
    std::vector<int> sectionNumbers(size_t(centres), 0);
    for (int i = 0; i < sections; ++i) {
        const int centre = ParentOf(i, sections, centres);
        const double unom = CentreVoltage(centre);
        hierarchy.sections.push_back(key++);
        hierarchy.sectionCentre.push_back(centre);
        connection.execute(
            QStringLiteral(R"(insert into "Sections" (GUID, "Name", "OwnerGUID", "Unom", "Rc", "Xc") values (?, ?, ?, ?, ?, ?))"),
            {hierarchy.sections.back(), DemoNames::Section(++sectionNumbers[size_t(centre)], unom),
             centreKeys[size_t(centre)], unom, random.real(0.05, 0.4, 2), random.real(0.5, 2.5, 2)});
    }
    return hierarchy;
}

// Three December measurements a year apart, each in the calculation period of its year.
std::vector<DemoSampleDate> WriteSampleDates(DbConnection& connection, DemoRandom& random)
{
    const int firstYear = 2022;
    const int count = 3;
    int key = ReserveKeys(connection, "SamplesDateIdent", count);
    std::vector<DemoSampleDate> dates;
    for (int i = 0; i < count; ++i) {
        const int year = firstYear + i;
        const int period = i + 1;
        connection.execute(QStringLiteral(R"(insert into "Periods" ("Ident", "Name") values (?, ?))"),
                           {period, QStringLiteral("%1 год").arg(year)});
        const QDateTime from(QDate(year, 12, 1), QTime(0, 0));
        const QDateTime to(QDate(year + 1, 1, 1), QTime(0, 0));
        DemoSampleDate date;
        date.ident = key++;
        date.hours = double(from.daysTo(to)) * 24.0;
        date.temperature = random.real(-15, -3, 1);
        date.growth = 1.0 + 0.03 * i;
        connection.execute(QStringLiteral(R"(insert into "SamplesDates" ("Ident", "Name", "Period", "SampleDate1", )"
                                          R"("SampleDate2") values (?, ?, ?, ?, ?))"),
                           {date.ident, QStringLiteral("Декабрь %1").arg(year), period, from, to});
        dates.push_back(date);
    }
    return dates;
}

void Fill(DbConnection& connection, const DemoOptions& options)
{
    const DemoReferences refs = WriteDemoReferences(connection);
    DemoRandom random = DemoRandom::Stream(options.seed, 0, HierarchyStream);
    const std::vector<DemoSampleDate> dates = WriteSampleDates(connection, random);
    const Hierarchy hierarchy = WriteHierarchy(connection, options.feeders, random);

    DemoTables tables(connection);
    const int sections = int(hierarchy.sections.size());
    std::vector<int> feederNumbers(size_t(hierarchy.sectionCentre.back() + 1), 0);
    int substationNumber = 100;
    int previousTie = 0;
    double previousUnom = 0;
    for (int i = 0; i < options.feeders; ++i) {
        const int section = ParentOf(i, options.feeders, sections);
        const int centre = hierarchy.sectionCentre[size_t(section)];
        DemoFeederOutline outline;
        outline.number = ++feederNumbers[size_t(centre)];
        outline.unom = CentreVoltage(centre);
        outline.centre = DemoNames::CentreShort(centre);
        outline.showcase = i == 0;

        DemoRandom schemeRandom = DemoRandom::Stream(options.seed, uint64_t(i), SchemeStream);
        const DemoFeederPlan plan = PlanDemoFeeder(outline, refs, schemeRandom, substationNumber);
        const int base = ReserveKeys(connection, "GUIDIdent", plan.keyCount);
        WriteFeederScheme(tables, plan, base, hierarchy.sections[size_t(section)]);

        DemoRandom measurementRandom = DemoRandom::Stream(options.seed, uint64_t(i), MeasurementStream);
        WriteFeederMeasurements(connection, tables, plan, base, dates, measurementRandom);

        // Neighbouring feeders of one voltage are linked, most often through a normally open point; the
        // first two through a closed one, so that every network has both.
        const int tie = base + plan.nodes[size_t(plan.tieNode)].key;
        DemoRandom linkRandom = DemoRandom::Stream(options.seed, uint64_t(i), LinkStream);
        if (i > 0 && previousUnom == outline.unom && (i == 1 || linkRandom.chance(0.6)))
            tables.exLines.add({previousTie, tie, i == 1 || !linkRandom.chance(0.85) ? 1 : 0});
        previousTie = tie;
        previousUnom = outline.unom;
    }
    tables.flush();
}

} // namespace

void FillDemoNetwork(DbConnection& connection, const DemoOptions& options)
{
    if (options.feeders < 1)
        throw DbError(QStringLiteral("В демонстрационной сети должен быть хотя бы один фидер"));
    connection.startTransaction();
    try {
        Fill(connection, options);
        connection.commit();
    } catch (...) {
        try {
            connection.rollback();
        } catch (...) {
            // The first error is the one to report; the transaction dies with the connection anyway.
        }
        throw;
    }
    // The engine chooses its plans by index statistics, which a bulk fill leaves as they were for the
    // empty tables; a maintained database has them up to date.
    RefreshIndexStatistics(connection);
}
