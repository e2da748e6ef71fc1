/*
 * Builds sample-date rows and check-state bit sets for the model tests.
 */
#pragma once
// Small builders of sample-date rows for the model tests.

#include "exchange/ExchangeTypes.h"

#include <initializer_list>

// The name is "date N" for ident N, and the given members are set in `selected`.
inline TSampleDate MakeDate(qint32 ident, bool p, bool w, std::initializer_list<TrecordCheck> checked = {})
{
    TSampleDate date;
    date.Ident = ident;
    date.Name = QStringLiteral("date %1").arg(ident);
    date.P = p;
    date.W = w;
    for (TrecordCheck member : checked)
        Include(date.selected, member);
    return date;
}

// Starts from no bits and sets one per member; an empty list gives 0.
inline TStateCheck Bits(std::initializer_list<TrecordCheck> members)
{
    TStateCheck state = 0;
    for (TrecordCheck member : members)
        Include(state, member);
    return state;
}
