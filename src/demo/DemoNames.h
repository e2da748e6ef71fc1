#pragma once
// Russian names of the demo network: enterprises, districts, substations, feeders, streets and
// villages, cut to the sizes of the database columns.

#include "demo/DemoRandom.h"

#include <QString>

namespace DemoNames {

QString Company();
QString Enterprise(int index);                 // "Северные электрические сети"
QString District(int index);                   // "Заволжский РЭС"
QString Centre(int index, double unom);        // "ПС 110/10 кВ «Берёзовая»"
QString CentreShort(int index);                // "Берёзовая"
QString Section(int number, double unom);      // "1СШ 10кВ" (8 characters at most)
QString Village(DemoRandom& random);
QString Street(DemoRandom& random);
QString Organisation(DemoRandom& random);      // "ООО «Агрокомплекс»"
QString PowerPlant(DemoRandom& random);        // "Мини-ГЭС «Ольховка»"

// The text cut to at most the given number of characters (the size of its column).
QString Fit(const QString& text, int size);

} // namespace DemoNames
