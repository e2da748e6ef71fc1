#pragma once
// The three shared data sets of the data module on the main connection: feeders (MainDataSet), 0.38 kV
// lines (MainDataSet038) and network lists (MainsDataSet). Their fields belong to the data module; before
// each opening the feeder and line lists attach the fields that the column set in their Tag chooses (the
// same set the feeder-list builders make their statement from), and they compute the row number, the
// fill and squared form factors of the energy sample and the current of the power sample on the client.

#include "database/ClientDataSet.h"
#include "database/DataModules.h"
#include "database/MoxQuery.h"
#include "energy/EnergySamples.h"
#include "trees/FeederListSql.h"

#include <memory>
#include <vector>

// An energy sample whose nominal voltage is the "Unom" field of a data set's current row.
class TdbWInfoCH : public TWInfoCHA {
public:
    explicit TdbWInfoCH(TClientDataSet* dataset = nullptr) : FDataset(dataset) {}
    TClientDataSet* FDataset;
    // The field "Unom" of the data set when it is open and has one; else 0.
    double Unom() const override;
};

class TFeederListDataSets : public TDataModulePart {
public:
    // The data sets run their statements on `connection`.
    explicit TFeederListDataSets(DbConnection& connection);
    ~TFeederListDataSets() override;
    TFeederListDataSets(const TFeederListDataSets&) = delete;
    TFeederListDataSets& operator=(const TFeederListDataSets&) = delete;

    TMOXSimpleDataSet MainDataSet;    // Tag: TMainSQLFields bits
    TMOXSimpleDataSet MainDataSet038; // Tag: TMainSQLFields038 bits
    TMOXSimpleDataSet MainsDataSet;

    // The wrappers through which the tree and the windows use the three data sets (they do not own
    // them: each is unlinked before it is freed, so the data sets outlive it).
    std::unique_ptr<TMOXQuery> MainQuery;
    std::unique_ptr<TMOXQuery> MainQuery038;
    std::unique_ptr<TMOXQuery> MainsQuery;

    // Fills the energy-sample values of the calculated fields.
    TdbWInfoCH dbWLoadCHInfo;

    // A field of the data module by its name (whether attached or not), nullptr when there is none.
    TField* MainField(const QString& name) const;
    TField* MainField038(const QString& name) const;

    // The column sets in the tags.
    TMainSQLFields MainFields() const { return TMainSQLFields::fromBits(quint32(MainDataSet.Tag)); }
    TMainSQLFields038 MainFields038() const { return TMainSQLFields038::fromBits(quint32(MainDataSet038.Tag)); }
    void SetMainFields(TMainSQLFields fields) { MainDataSet.Tag = int(fields.bits); }
    void SetMainFields038(TMainSQLFields038 fields) { MainDataSet038.Tag = int(fields.bits); }

    // Handlers of the data sets.
    void MainDataSetInternalDataSetBeforeOpen(TClientDataSet& dataSet);
    void MainDataSet038BeforeOpen(TClientDataSet& dataSet);
    void MainDataSetWSamples_WaGetText(TField& field, QString& text);
    void MainDataSet038TypeLoadGetText(TField& field, QString& text);
    void MainDataSetCalcFields(TClientDataSet& dataSet);
    void MainDataSet038CalcFields(TClientDataSet& dataSet);

private:
    std::vector<std::unique_ptr<TField>> mainFields_;
    std::vector<std::unique_ptr<TField>> mainFields038_;
    std::vector<std::unique_ptr<TField>> mainsFields_;
};

