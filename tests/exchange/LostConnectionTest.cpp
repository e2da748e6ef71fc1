// An import whose connection to the server is cut while it stores: it ends at once with the reason, and
// the target keeps nothing of it; once the server has ended an attachment, nothing more is sent on it.
// Run only against a server (MOX_TEST_SERVER), whose administrator can end another user's attachment.
#include "ImportFixture.h"

#include "database/DataRefusal.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace {

// A TCP relay between the client and the server (both on loopback) that can turn deaf: the connections
// open when deafen() is called still pass on what the server says, but what the client sends on them is
// only counted and never passed on, as with a server that has answered "connection shutdown" and reads
// that connection no more. Connections made afterwards are relayed as usual.
class DeafeningRelay {
public:
    explicit DeafeningRelay(quint16 serverPort) : serverPort_(serverPort)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("the relay cannot listen");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~DeafeningRelay()
    {
        stop();
        ::close(listener_);
    }

    quint16 port() const { return port_; }

    void deafen()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (Pair& pair : pairs_)
            pair.deaf = true;
    }

    // Bytes the client sent on deafened connections.
    qint64 unheard() const { return unheard_; }

    // Closes every relayed connection, which ends any wait on them.
    void stop()
    {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
        for (Pair& pair : pairs_) {
            ::close(pair.client);
            ::close(pair.server);
        }
        pairs_.clear();
    }

private:
    struct Pair {
        int client;
        int server;
        bool deaf = false;
        bool closed = false;
    };

    void run()
    {
        char buffer[65536];
        while (!stopping_) {
            std::vector<pollfd> watched{{listener_, POLLIN, 0}};
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                for (const Pair& pair : pairs_) {
                    // A closed pair stays listed; poll passes over negative descriptors.
                    watched.push_back({pair.closed ? -1 : pair.client, POLLIN, 0});
                    watched.push_back({pair.closed ? -1 : pair.server, POLLIN, 0});
                }
            }
            if (::poll(watched.data(), watched.size(), 50) <= 0)
                continue;
            const std::lock_guard<std::mutex> lock(mutex_);
            if (watched[0].revents & POLLIN)
                accept();
            for (size_t i = 0; i < (watched.size() - 1) / 2; ++i) {
                Pair& pair = pairs_[i];
                const pollfd& fromClient = watched[1 + 2 * i];
                const pollfd& fromServer = watched[2 + 2 * i];
                bool open = true;
                if (fromClient.revents) {
                    const ssize_t got = ::recv(pair.client, buffer, sizeof buffer, 0);
                    if (got <= 0)
                        open = false;
                    else if (pair.deaf)
                        unheard_ += got;
                    else
                        open = sendAll(pair.server, buffer, got);
                }
                if (open && fromServer.revents) {
                    const ssize_t got = ::recv(pair.server, buffer, sizeof buffer, 0);
                    open = got > 0 && sendAll(pair.client, buffer, got);
                }
                if (!open) {
                    // Closing one side closes the other.
                    ::shutdown(pair.client, SHUT_RDWR);
                    ::shutdown(pair.server, SHUT_RDWR);
                    pair.closed = true;
                }
            }
        }
    }

    void accept()
    {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            return;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(serverPort_);
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            return;
        }
        pairs_.push_back({client, server});
    }

    static bool sendAll(int socket, const char* data, ssize_t size)
    {
        while (size > 0) {
            const ssize_t sent = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= sent;
        }
        return true;
    }

    quint16 serverPort_;
    quint16 port_ = 0;
    int listener_ = -1;
    std::mutex mutex_;
    std::vector<Pair> pairs_;
    std::atomic<qint64> unheard_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

class LostConnection : public Import {
protected:
    void SetUp() override
    {
        if (TestServer().isEmpty())
            GTEST_SKIP() << "needs a Firebird server (MOX_TEST_SERVER)";
        Import::SetUp();
    }
};

TEST_F(LostConnection, AnImportWhoseAttachmentIsEndedStopsPromptlyAndTheTargetKeepsNothing)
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
    EXPECT_FALSE(WriteBD_2(RefData().SQLConnection, all));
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

// Once the server has said that it ended the attachment, nothing more goes to it on that attachment: a
// server that reads no more of it would leave a rollback or a detach waiting without end. The relay plays
// such a server; the rollback comes back at once, and the next statement attaches anew.
TEST_F(LostConnection, AfterTheServerEndsTheAttachmentNothingMoreIsSentOnIt)
{
    const QString server = TestServer();
    const qsizetype slash = server.indexOf(QLatin1Char('/'));
    ASSERT_TRUE(server.startsWith(QLatin1String("127.0.0.1/")) && slash > 0) << server.toStdString();
    DeafeningRelay relay(quint16(server.mid(slash + 1).toUInt()));
    ConnectionParams viaRelay = target.params();
    viaRelay.database = QStringLiteral("127.0.0.1/%1").arg(relay.port()) + target.database().mid(server.size());

    const QString insert = QStringLiteral(R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))");
    DbConnection connection;
    connection.setParams(viaRelay);
    connection.startTransaction();
    connection.execute(insert, {QVariant(78), QVariant(QStringLiteral("Первая"))});
    SqlStatement& own = connection.execute(QStringLiteral("select current_connection from rdb$database"));
    ASSERT_TRUE(own.next());
    const qint64 attachment = own.value(0).toLongLong();
    own.finish();

    DbConnection administrator;
    administrator.setParams(target.params());
    administrator.execute(QStringLiteral("delete from mon$attachments where mon$attachment_id = ?"), {QVariant(attachment)});
    try {
        connection.execute(insert, {QVariant(79), QVariant(QStringLiteral("Вторая"))});
        ADD_FAILURE() << "the insert went on on an attachment that was ended";
    } catch (const DbError& error) {
        EXPECT_TRUE(IsLostConnection(error)) << error.message().toStdString();
    }
    EXPECT_TRUE(connection.lost());
    relay.deafen();

    // While the level is open every step fails at once with the reason, and the rollback then lets the
    // attachment go. They run beside a clock: should one of them wait for an answer after all, the relay
    // is stopped, which ends the wait, and the test fails.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"a query", [&] { connection.execute(QStringLiteral("select 1 from rdb$database")); }},
        {"a change", [&] { connection.execute(insert, {QVariant(80), QVariant(QStringLiteral("Третья"))}); }},
        {"a nested level", [&] { connection.startTransaction(); }},
        {"the commit", [&] { connection.commit(); }},
        {"the rollback", [&] { connection.rollback(); }},
    };
    auto outcomes = std::async(std::launch::async, [&] {
        std::vector<std::string> wrong;
        for (const auto& [name, step] : steps) {
            try {
                step();
                wrong.push_back(name + " went on");
            } catch (const DbError& error) {
                if (!IsLostConnection(error))
                    wrong.push_back(name + ": " + error.message().toStdString());
            }
        }
        return wrong;
    });
    if (outcomes.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "a step waited for an answer from the server";
        relay.stop();
    }
    EXPECT_EQ(outcomes.get(), std::vector<std::string>{}) << "each step tells that the connection is gone";
    EXPECT_EQ(relay.unheard(), 0) << "bytes sent after the server ended the attachment";
    EXPECT_EQ(connection.transactionIndex(), -1);
    EXPECT_FALSE(connection.lost());

    SqlStatement& count = connection.execute(QStringLiteral(R"(select count(*) from "AOEnergo" where GUID in (78, 79))"));
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), 0) << "nothing of the ended transaction stays";
    count.finish();
    connection.close();
}

} // namespace
