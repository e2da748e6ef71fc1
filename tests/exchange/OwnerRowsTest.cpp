// The container's owner rows: they stay where they are while the tables grow and shrink (tree nodes
// point at them), and the owner chain of a section whose district is missing.
#include "exchange/AllFiders.h"

#include "common/DecimalSeparator.h"
#include "common/HierarchyLevel.h"
#include "database/DataModules.h"
#include "demo/DemoNetwork.h"
#include "exchange/FiderLoading.h"

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Gives each record a name of the form "owner N", so a later check can tell from the contents
// which record a pointer still reaches.
TOwnerItem Owner(qint32 guid, qint32 parent, int lvl)
{
    TOwnerItem item;
    item.GUID = guid;
    item.OwnerGUID = parent;
    item.Lvl = lvl;
    item.Name = QStringLiteral("owner %1").arg(guid);
    return item;
}

TEST(OwnerRows, KeepTheirAddressesWhileTheTableGrowsAndOthersGo)
{
    // Runs once on the read table and once on the write table, each pass with a fresh TALLFiders.
    // SCOPED_TRACE labels a failure with the pass.
    for (bool isRead : {true, false}) {
        SCOPED_TRACE(isRead);
        TALLFiders all;
        for (qint32 guid = 1; guid <= 3; ++guid)
            all.AddOwner(Owner(guid, guid - 1, int(guid) - 1), isRead);
        // Row 0 holds GUID 1, so rows 1 and 2 hold GUIDs 2 and 3. The pointers are taken before
        // the table grows from 3 to 1003 rows and loses two of them.
        TOwnerItem* second = isRead ? all.OwnerRead(1) : all.OwnerWrite(1);
        TOwnerItem* third = isRead ? all.OwnerRead(2) : all.OwnerWrite(2);
        for (qint32 guid = 100; guid < 1100; ++guid)
            all.AddOwner(Owner(guid, 3, 3), isRead);
        // Deleting row 0 first shifts GUID 2 to row 0 and puts GUID 100 at row 2. Row 500 then
        // holds GUID 598 (100 + 500 - 2), so the second deletion removes 598.
        all.DeleteOwner(0, isRead);
        all.DeleteOwner(500, isRead);

        int row = -1;
        // FindOwnerRecord returns the record's address and writes its row through `row`. GUID 2
        // must now be found at row 0, at the address taken before the changes.
        EXPECT_EQ(all.FindOwnerRecord(2, row, isRead), second);
        EXPECT_EQ(row, 0);
        EXPECT_EQ(all.FindOwnerRecord(3, row, isRead), third);
        EXPECT_EQ(second->Name, QStringLiteral("owner 2"));
        EXPECT_EQ(third->OwnerGUID, 2);
        // The others keep their order.
        EXPECT_EQ(isRead ? all.CountOwnersRead() : all.CountOwnersWrite(), 1001);
        EXPECT_EQ((isRead ? all.OwnerRead(2) : all.OwnerWrite(2))->GUID, 100);
        // Once 598 is removed, 599 moves up into row 500.
        EXPECT_EQ((isRead ? all.OwnerRead(500) : all.OwnerWrite(500))->GUID, 599);
    }
}

// A demo network's feeders loaded as the export loads them.
class OwnerChain : public ::testing::Test {
protected:
    TestDatabase db;
    ScriptedInteraction ui;
    DecimalSeparatorScope separator;

    // Closes the reference connection that OpenBD opened and releases the data modules, so the
    // next test starts without them.
    void TearDown() override
    {
        RefData().SQLConnection.close();
        ReleaseDataModules();
    }
};

TEST_F(OwnerChain, ASectionWhoseDistrictIsMissingFillsTheSlotsBelowTheGap)
{
    FillDemoNetwork(db.connection(), DemoOptions{3, 2});
    std::vector<qint32> feeders;
    SqlStatement& s = db.connection().execute(QStringLiteral(R"(select GUID from "Fiders" order by GUID)"));
    while (s.next())
        feeders.push_back(IntValue(s.value(0)));
    // The test's own connection is closed before OpenBD opens the same file through RefData's
    // connection.
    db.connection().close();
    TALLFiders all;
    all.FileBD = db.database();
    all.SilentMode = true;
    ASSERT_TRUE(OpenBD(RefData().SQLConnection, all, true));
    AddFidersBD(RefData().SQLConnection, all, feeders);

    const TFiderClass& fider = *all.Fider(0);
    TOwners whole;
    // The full chain, read before anything is removed, gives the reference values. The company
    // level being reached shows that every slot was filled.
    all.GetOwnersByLvl(fider.OwnerGUID, kLevelSection, whole, true);
    ASSERT_EQ(whole.AOEnerg.Lvl, kLevelCompany);
    // A copy, so the district's GUID stays readable after its row is deleted.
    const TOwnerItem district = whole.RES;
    int row = -1;
    ASSERT_NE(all.FindOwnerRecord(district.GUID, row, true), nullptr);
    all.DeleteOwner(row, true);

    TOwners chain;
    all.GetOwnersByLvl(fider.OwnerGUID, kLevelSection, chain, true);
    // A level of -1 in the company slot shows that the walk never got past the removed district.
    EXPECT_EQ(chain.AOEnerg.Lvl, -1);
    EXPECT_EQ(chain.Section.GUID, fider.OwnerGUID);
    EXPECT_EQ(chain.Section.Name, whole.Section.Name);
    EXPECT_EQ(chain.Station.GUID, whole.Station.GUID);
    // The station still names the deleted district as its owner. The gap lies directly above the
    // station.
    EXPECT_EQ(chain.Station.OwnerGUID, district.GUID);
    // Nothing above the gap.
    EXPECT_EQ(chain.RES.GUID, TOwnerItem().GUID);
    EXPECT_EQ(chain.PES.GUID, TOwnerItem().GUID);
    EXPECT_EQ(chain.AOEnerg.GUID, TOwnerItem().GUID);
}

} // namespace
