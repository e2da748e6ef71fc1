/*
 * Builds display names for the demo network from fixed lists of Russian words, either by index,
 * cycling through a list and adding a round number once it runs out, or by a random pick drawn
 * from a DemoRandom. Names that go into database columns pass through Fit, which cuts them to the
 * column size. The voltage shown in centre and section names follows one rule: below 7 kV it is
 * the 6 kV network, otherwise 10 kV.
 */
#include "demo/DemoNames.h"

#include <array>

namespace {

const std::array kEnterprises = {
    u"Центральные", u"Северные", u"Южные", u"Восточные", u"Западные",
    u"Приокские",   u"Заволжские", u"Лесные", u"Степные",  u"Озёрные",
};

const std::array kDistricts = {
    u"Заволжский",  u"Приокский",  u"Лесной",      u"Луговой",    u"Озёрный",    u"Нагорный",
    u"Степной",     u"Речной",     u"Сосновский",  u"Берёзовский", u"Каменский",  u"Ольховский",
    u"Покровский",  u"Никольский", u"Троицкий",    u"Знаменский", u"Дубравный",  u"Ключевской",
    u"Васильевский", u"Петровский", u"Михайловский", u"Ивановский", u"Медведевский", u"Боровской",
};

const std::array kCentres = {
    u"Берёзовая",  u"Северная",   u"Южная",      u"Промышленная", u"Городская",  u"Западная",
    u"Восточная",  u"Заводская",  u"Речная",     u"Полевая",      u"Сельская",   u"Сосновая",
    u"Луговая",    u"Озёрная",    u"Лесная",     u"Солнечная",    u"Родниковая", u"Ключи",
    u"Дубрава",    u"Приволье",   u"Раздолье",   u"Заречная",     u"Нагорная",   u"Кедровая",
    u"Вишнёвая",   u"Садовая",    u"Тополиная",  u"Рябиновая",    u"Калиновая",  u"Липовая",
};

const std::array kVillages = {
    u"Берёзовка",   u"Ивановка",  u"Покровское", u"Никольское", u"Сосновка",   u"Александровка",
    u"Михайловка",  u"Заречье",   u"Новосёлки",  u"Горки",      u"Дубровка",   u"Ольховка",
    u"Каменка",     u"Васильевка", u"Троицкое",  u"Знаменка",   u"Подгорное",  u"Вознесенское",
    u"Рождествено", u"Красное",   u"Ключи",      u"Липовка",    u"Петровское", u"Марьино",
    u"Озёрки",      u"Лесное",    u"Луговое",    u"Садовое",    u"Тихоновка",  u"Елизаветино",
};

const std::array kStreets = {
    u"Садовая",    u"Лесная",      u"Центральная", u"Школьная",  u"Молодёжная",  u"Полевая",
    u"Новая",      u"Советская",   u"Набережная",  u"Заречная",  u"Луговая",     u"Мира",
    u"Победы",     u"Гагарина",    u"Октябрьская", u"Пушкина",   u"Строителей",  u"Рабочая",
    u"Береговая",  u"Зелёная",     u"Солнечная",   u"Вишнёвая",  u"Сосновая",    u"Берёзовая",
    u"Кооперативная", u"Первомайская", u"Комсомольская", u"Колхозная", u"Нагорная", u"Весенняя",
};

const std::array kOrganisations = {
    u"ООО «Агрокомплекс»",    u"АО «Птицефабрика»",     u"ООО «Молочный завод»",
    u"МУП «Водоканал»",       u"ООО «Лесопилка»",       u"ЗАО «Тепличный комбинат»",
    u"ООО «Элеватор»",        u"АО «Хлебозавод»",       u"МБОУ «Средняя школа»",
    u"ГБУЗ «Районная больница»", u"ООО «Автосервис»",   u"ПАО «Связь»",
};

const std::array kPlants = {u"Мини-ГЭС", u"ДЭС", u"СЭС", u"Мини-ТЭЦ", u"ГПУ"};

const std::array kRoman = {u"I", u"II", u"III", u"IV", u"V", u"VI", u"VII", u"VIII", u"IX", u"X"};

// Indexes past the end of the list repeat names with a suffix: with 24 districts, index 25 gives
// the second name with "-2"; index must not be negative.
template <class Array>
QString Cycled(const Array& names, int index)
{
    const int size = int(names.size());
    const QString name = QString::fromUtf16(names[size_t(index % size)]);
    const int round = index / size;
    return round == 0 ? name : QStringLiteral("%1-%2").arg(name).arg(round + 1);
}

// Picks with random.below over the list size; each call takes a draw from the stream, so the order
// of calls changes the names that follow.
template <class Array>
QString Any(const Array& names, DemoRandom& random)
{
    return QString::fromUtf16(names[size_t(random.below(int(names.size())))]);
}

// Shared by section and centre names so both show the same voltage for one unom: 6 below 7,
// otherwise 10.
QString Voltage(double unom) { return unom < 7.0 ? QStringLiteral("6") : QStringLiteral("10"); }

} // namespace

namespace DemoNames {

QString Company() { return QStringLiteral("ПАО «Волжская распределительная сетевая компания»"); }

// After the ten names the index wraps and a Roman numeral is added: index 10 gives the first name
// with "II", index 19 the last with "II"; the numerals wrap again after ten rounds.
QString Enterprise(int index)
{
    const int size = int(kEnterprises.size());
    QString name = QString::fromUtf16(kEnterprises[size_t(index % size)]) + QStringLiteral(" электрические сети");
    if (index >= size)
        name += QStringLiteral(" %1").arg(QString::fromUtf16(kRoman[size_t((index / size) % int(kRoman.size()))]));
    return Fit(name, 50);
}

QString District(int index) { return Fit(Cycled(kDistricts, index) + QStringLiteral(" РЭС"), 50); }

QString CentreShort(int index) { return Cycled(kCentres, index); }

QString Centre(int index, double unom)
{
    // A 6 kV network is named under a 35 kV centre, a 10 kV one under 110 kV.
    const QString high = unom < 7.0 ? QStringLiteral("35") : QStringLiteral("110");
    return Fit(QStringLiteral("ПС %1/%2 кВ «%3»").arg(high, Voltage(unom), CentreShort(index)), 50);
}

QString Section(int number, double unom)
{
    // A two-digit section number makes a 10 kV name 9 characters long, so its last character is
    // cut.
    return Fit(QStringLiteral("%1СШ %2кВ").arg(number).arg(Voltage(unom)), 8);
}

QString Village(DemoRandom& random) { return Any(kVillages, random); }

QString Street(DemoRandom& random) { return Any(kStreets, random); }

QString Organisation(DemoRandom& random) { return Any(kOrganisations, random); }

QString PowerPlant(DemoRandom& random)
{
    // Draws twice from random, the plant type first, then the village.
    return QStringLiteral("%1 «%2»").arg(Any(kPlants, random), Village(random));
}

// Counts length in UTF-16 units; trimming happens only after a cut, so a cut that ends in a space
// returns fewer than `size` characters.
QString Fit(const QString& text, int size) { return text.size() <= size ? text : text.left(size).trimmed(); }

} // namespace DemoNames
