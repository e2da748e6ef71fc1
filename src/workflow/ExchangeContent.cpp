#include "workflow/ExchangeContent.h"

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
        c.results += f.Rezults().PResultsCount() + f.Rezults().WResultsCount();
    }
    c.lvFiders = all.LVFiderCount();
    for (int i = 0; i < all.LVFiderCount(); ++i) {
        const TLVFider& lv = *all.LVFider(i);
        c.lvNodes += lv.CountNodes();
        c.lvLines += lv.CountLines();
        c.results += lv.Results.WResultsCount();
        for (int n = 0; n < lv.CountNodes(); ++n)
            c.samples += lv.Node(n)->Samples.Count() + lv.Node(n)->PLoads.Count();
    }
    for (const RefClasses::TXMLCustomClass* book : all.Reference.Books())
        c.referenceEntries += book->Count();
    c.sampleDates = all.CountSampleDates();
    c.periods = all.CountPeriods();
    return c;
}
