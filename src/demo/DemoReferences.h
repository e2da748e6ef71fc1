#pragma once
// The equipment reference books of the demo network: a realistic handful of entries in each of the
// nineteen books (and the conductor and switching-device type tables), and what the network generator
// needs to know of the entries its nodes and lines use.

#include "database/DbConnection.h"

#include <QString>

#include <vector>

struct DemoConductor {
    int ident = 0;
    QString mark;
    int f = 0;         // cross-section, mm2
    int idop = 0;      // permissible current, A
    bool cable = false;
    int structure = 1; // line structure: 1 overhead, 2 cable, 3 overhead with insulated wires
};

struct DemoSwitch {
    int ident = 0;
    QString mark;
    double inom = 0; // A
};

struct DemoTransformer {
    int ident = 0;
    int kind = 4; // reference kind: 4 two-winding, 5 split winding, 6 three-winding, 7 autotransformer
    QString mark;
    double unom = 0, snom = 0, unomLow = 0; // kV, kVA, kV
    double pxx = 0, pkz = 0, ixx = 0, uk = 0; // kW, kW, %, % (high to low winding)
};

struct DemoReactor {
    int ident = 0;
    QString mark;
    double unom = 0, inom = 0, dp = 0; // kV, A, kW
};

struct DemoReferences {
    // Medium-voltage conductors: bare and protected overhead wires, cables of 10 and of 6 kV.
    std::vector<DemoConductor> overhead, protectedWire, cable10, cable6;
    // 0.38 kV conductors, lightest first (the heaviest cable has a neutral of its own in "Cables");
    // lvNeutral is the bare wire used as a separate neutral.
    std::vector<DemoConductor> lvOverhead, lvInsulated, lvCable;
    DemoConductor lvNeutral;
    DemoSwitch breaker, disconnector, loadSwitch, recloser;
    std::vector<DemoTransformer> transformers;
    std::vector<DemoReactor> reactors;

    // The transformers of one kind for a network of the given voltage.
    std::vector<const DemoTransformer*> transformersFor(int kind, double unom) const;
    std::vector<const DemoReactor*> reactorsFor(double unom) const;
};

// Writes every reference book (keys drawn as blocks from the books' generators) inside the open
// transaction and returns the entries the network uses. Throws DbError.
DemoReferences WriteDemoReferences(DbConnection& connection);

// Reserves `count` consecutive values of a generator and returns the first. The generator name is
// our own constant.
int ReserveKeys(DbConnection& connection, const char* generator, int count);
