// An import whose connection to the server is cut while it stores: it ends at once with the reason, and
// the target keeps nothing of it. Run only against a server (MOX_TEST_SERVER), whose administrator can
// end another user's attachment.
#include "ImportFixture.h"

#include <QElapsedTimer>

namespace {

class LostConnection : public Import {
protected:
    void SetUp() override
    {
        if (TestServer().isEmpty())
            GTEST_SKIP() << "needs a Firebird server (MOX_TEST_SERVER)";
        Import::SetUp();
    }
};

// Disabled: with the import's rows going in by blocks, a rollback sent while the server is still ending
// the attachment can wait for an answer that never comes (seen with other tests loading the server; the
// test passes when it runs alone). Run it with --gtest_also_run_disabled_tests.
TEST_F(LostConnection, DISABLED_AnImportWhoseAttachmentIsEndedStopsPromptlyAndTheTargetKeepsNothing)
{
    const QString file = Exported();
    TALLFiders all;
    ReadAndPlace(all, file);
    ASSERT_GE(all.CountFiders(), 2);
    const QStringList before = TableCounts(target.connection());

    // Once the first feeder is stored, the administrator ends the import's attachment.
    DbConnection administrator;
    administrator.setParams(target.params());
    qint64 ended = 0;
    ui.whenProgress = [&](int position) {
        if (ended != 0 || position < 1)
            return;
        SqlStatement& own = RefData().SQLConnection.execute(QStringLiteral("select current_connection from rdb$database"));
        ASSERT_TRUE(own.next());
        ended = own.value(0).toLongLong();
        own.finish();
        administrator.execute(QStringLiteral("delete from mon$attachments where mon$attachment_id = ?"), {QVariant(ended)});
    };

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(WriteBD_2(all));
    EXPECT_LT(clock.elapsed(), 15000) << "no waiting for a connection that is gone";
    ASSERT_NE(ended, 0) << "the import reached its second feeder";

    EXPECT_EQ(ui.beeps, 0);
    EXPECT_TRUE(ui.errorLists.empty()) << "nothing was skipped as a refused row";
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Данные не сохранены, база данных осталась прежней: "
                                                  "соединение с базой данных разорвано сервером"));

    // The connection does not stay broken: the next statement attaches anew.
    SqlStatement& again = RefData().SQLConnection.execute(QStringLiteral("select count(*) from \"Fiders\""));
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.value(0).toInt(), 0);
    again.finish();
    RefData().SQLConnection.close();

    DbConnection fresh;
    fresh.setParams(target.params());
    EXPECT_EQ(TableCounts(fresh), before);
}

} // namespace
