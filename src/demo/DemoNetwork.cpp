#include "demo/DemoNetwork.h"

#include "database/DbError.h"

void FillDemoNetwork(DbConnection&, const DemoOptions&)
{
    throw DbError(QStringLiteral("demo network not built yet"));
}
