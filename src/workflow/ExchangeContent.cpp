#include "workflow/ExchangeContent.h"

#include <set>
#include <utility>

namespace {

// The calculations of one feeder or 0.38 kV line: its groups of one sample date and calculation kind,
// power and energy together and every balance group of them, are one calculation (one result head of a
// database).
int Calculations(const _TResult& results)
{
    std::set<std::pair<qint32, qint32>> calculations;
    for (int i = 0; i < results.PResultsCount(); ++i)
        calculations.emplace(results.PResult(i)->SampleIdent, results.PResult(i)->CalcType);
    for (int i = 0; i < results.WResultsCount(); ++i)
        calculations.emplace(results.WResult(i)->SampleIdent, results.WResult(i)->CalcType);
    return int(calculations.size());
}

} // namespace

TExchangeContent ContentOf(TALLFiders& all)
{
    TExchangeContent c;
    c.fiders = all.CountFiders();
    for (int i = 0; i < all.CountFiders(); ++i) {
        TFiderClass& f = *all.Fider(i);
        c.nodes += f.CountNodes();
        for (int l = 0; l < f.CountLines(); ++l)
            c.lines += f.LineAt(l)->Line().si.Provod == -1 ? 0 : 1;
        c.samples += f.CountSamples();
        c.results += Calculations(f.Rezults());
    }
    c.lvFiders = all.LVFiderCount();
    for (int i = 0; i < all.LVFiderCount(); ++i) {
        const TLVFider& lv = *all.LVFider(i);
        c.lvNodes += lv.CountNodes();
        c.lvLines += lv.CountLines();
        c.results += Calculations(lv.Results);
        c.samples += lv.Samples.Count();
        for (int n = 0; n < lv.CountNodes(); ++n)
            c.samples += lv.Node(n)->PLoads.Count();
    }
    for (const RefClasses::TXMLCustomClass* book : all.Reference.Books())
        c.referenceEntries += book->Count();
    c.sampleDates = all.CountSampleDates();
    c.periods = all.CountPeriods();
    return c;
}
