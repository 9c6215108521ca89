#include "core/MessageServer.h"
#include "core/MessageNames.h"
#include "core/MessageTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records what it receives in one shared journal; an optional action runs on delivery.
class Recorder : public MessageListener {
public:
    Recorder(std::vector<std::string>& journal_, std::string tag_)
        : journal(journal_), tag(std::move(tag_)) {}
    intptr_t OnMessage(int messageId, void*) override {
        journal.push_back(tag);
        if (action) {
            std::function<void()> run = action; // the action may replace itself
            run();
        }
        return messageId + 1;
    }
    std::vector<std::string>& journal;
    std::string tag;
    std::function<void()> action;
};

class MessageServerTest : public ::testing::Test {
protected:
    void SetUp() override { server->Init(); }
    void TearDown() override { server->Shutdown(); }
    MessageServer* server = MessageServer::Instance();
    std::vector<std::string> journal;
};

} // namespace

TEST(MessageServerIds, AFreshProcessCountsFrom4096AndNeverResets) {
    // In a process of its own, so that no other test has interned a name first.
    EXPECT_EXIT(
        {
            MessageServer* server = MessageServer::Instance();
            server->Init();
            bool fresh = server->GetMessageId("race start") == 4096 &&
                         server->GetMessageId("reset") == 4097 && server->GetMessageId("race start") == 4096;
            std::vector<std::string> journal;
            Recorder first(journal, "a");
            bool firstListener = first.Register() == 4096 && first.listenerId == 4096;
            server->Shutdown();
            server->Init();
            bool later = server->GetMessageId("race start") == 4098 && first.Register() == 4097;
            std::exit(fresh && firstListener && later ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MessageServerTest, NamesAndTheUnknownId) {
    int id = server->GetMessageId("bike crash");
    EXPECT_NE(server->GetMessageId("Bike Crash"), id); // case-sensitive
    std::string name;
    EXPECT_TRUE(server->GetMessageName(id, name));
    EXPECT_EQ(name, "bike crash");
    EXPECT_FALSE(server->GetMessageName(kMessageContactAdded, name));
    EXPECT_EQ(name, "<unknown message>");
    EXPECT_EQ(testsupport::ReadLog(), "");
}

TEST_F(MessageServerTest, BroadcastInRegistrationOrderAndTargetedDelivery) {
    EXPECT_EQ(server->SendMessage(0, 5000, nullptr), 0); // nobody listens
    Recorder a(journal, "a"), b(journal, "b"), c(journal, "c");
    a.Register();
    b.Register();
    c.Register();
    EXPECT_EQ(server->SendMessage(0, 5000, nullptr), 0);
    EXPECT_EQ(server->SendMessage(b.listenerId, 5000, nullptr), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c", "b"}));
    // Straight to a listener, registered or not, with its result.
    Recorder loner(journal, "loner");
    EXPECT_EQ(server->SendMessageTo(&loner, 41, nullptr), 42);
    EXPECT_EQ(server->SendMessageTo(&a, 9, nullptr), 10);
}

TEST_F(MessageServerTest, ChangesDuringABroadcast) {
    Recorder a(journal, "a"), b(journal, "b"), c(journal, "c"), d(journal, "d"), late(journal, "late");
    a.Register();
    b.Register();
    c.Register();
    d.Register();
    // b removes itself and c (not reached yet) and appends late: a, b, d, late.
    b.action = [&] {
        server->UnregisterListener(&b);
        server->UnregisterListener(&c);
        late.Register();
        b.action = nullptr;
    };
    server->SendMessage(0, 5000, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "d", "late"}));
    journal.clear();
    // d removes a (already reached): nobody after d is passed over.
    d.action = [&] { server->UnregisterListener(&a); };
    server->SendMessage(0, 5000, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "d", "late"}));
    EXPECT_EQ(server->GetListeners(), (std::vector<MessageListener*>{&d, &late}));
    EXPECT_EQ(testsupport::ReadLog(), "");
}

TEST_F(MessageServerTest, NestedSendFromInsideOnMessage) {
    Recorder a(journal, "a"), b(journal, "b");
    a.Register();
    b.Register();
    a.action = [&] {
        a.action = nullptr;
        server->UnregisterListener(&b);
        server->SendMessage(0, 5001, nullptr);
    };
    server->SendMessage(0, 5000, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "a"}));
}

TEST_F(MessageServerTest, RegisteredTwiceGetsTwoDeliveriesThenUnregisterRemovesBoth) {
    auto* twice = new Recorder(journal, "twice");
    int first = twice->Register();
    int second = twice->Register();
    EXPECT_EQ(second, first + 1);
    server->SendMessage(0, 5000, nullptr);
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_TRUE(server->UnregisterListener(twice));
    delete twice;
    server->SendMessage(0, 5000, nullptr); // would touch the deleted listener (ASan)
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_EQ(testsupport::ReadLog(), "");
}

TEST_F(MessageServerTest, UnregisteringAStrangerLogsBothErrors) {
    Recorder stranger(journal, "stranger");
    EXPECT_TRUE(server->UnregisterListener(&stranger));
    EXPECT_EQ(testsupport::ReadLog(),
              "***ERROR: MessageServer::UnregisterListener - listener not found\n"
              "***ERROR: MessageServer::UnregisterListener - listener id not found\n");
}

TEST_F(MessageServerTest, CallsAfterShutdownAreLoggedAndHarmless) {
    Recorder a(journal, "a");
    a.Register();
    server->Shutdown();
    testsupport::WriteFile("data/log.txt", "");
    server->SendMessage(0, 5000, nullptr);
    EXPECT_TRUE(journal.empty()); // the tables were emptied
    server->GetMessageId("late name");
    std::string name;
    server->GetMessageName(5000, name);
    server->RegisterListener(&a);
    server->UnregisterListener(&a);
    EXPECT_EQ(testsupport::ReadLog(),
              "***ERROR: MessageServer::SendMessage - called while the server is shut down\n"
              "***ERROR: MessageServer::GetMessageId - called while the server is shut down\n"
              "***ERROR: MessageServer::GetMessageName - called while the server is shut down\n"
              "***ERROR: MessageServer::RegisterListener - called while the server is shut down\n"
              "***ERROR: MessageServer::UnregisterListener - called while the server is shut "
              "down\n");
    server->Init();
    EXPECT_TRUE(server->GetListeners().empty()); // nothing carried over
}

// A named message looks its id up once per run of the server: the same id as the
// server's for its text while the run lasts, the new one after a restart.
TEST_F(MessageServerTest, NamedMessagesFollowTheServersRun) {
    const int first = messages::kBikeCrash.Id();
    EXPECT_EQ(first, server->GetMessageId("bike crash"));
    EXPECT_TRUE(messages::kBikeCrash.Is(first));
    EXPECT_FALSE(messages::kRaceStart.Is(first));
    server->Shutdown();
    server->Init();
    const int second = messages::kBikeCrash.Id();
    EXPECT_NE(second, first);
    EXPECT_EQ(second, server->GetMessageId("bike crash"));
}

// A listener answering by a table of rows: a named row follows its name's id into a new
// run of the server, a fixed-id row answers that id, the handler gets the data, and a
// message no row names gets the fallback.
namespace {

class TableListener : public MessageListener {
public:
    intptr_t OnMessage(int messageId, void* data) override {
        static constexpr MessageRow<TableListener> kRows[] = {
            {messages::kRaceStart, &TableListener::OnRaceStart},
            {kMessageContactAdded, &TableListener::OnContact},
        };
        return AnswerMessage(kRows, *this, messageId, data, kUnanswered);
    }
    static constexpr intptr_t kUnanswered = -7;
    std::vector<std::string> heard;

private:
    intptr_t OnRaceStart(void*) {
        heard.push_back("race start");
        return 1;
    }
    intptr_t OnContact(void* data) {
        heard.push_back("contact " + std::to_string(*static_cast<int*>(data)));
        return 2;
    }
};

} // namespace

TEST_F(MessageServerTest, ATableAnswersByNameAndByFixedId) {
    TableListener listener;
    int contact = 5;
    const int firstRun = messages::kRaceStart.Id();
    EXPECT_EQ(server->SendMessageTo(&listener, firstRun, nullptr), 1);
    EXPECT_EQ(server->SendMessageTo(&listener, kMessageContactAdded, &contact), 2);
    EXPECT_EQ(server->SendMessageTo(&listener, messages::kBikeCrash.Id(), &contact),
              TableListener::kUnanswered);
    server->Shutdown();
    server->Init();
    EXPECT_EQ(server->SendMessageTo(&listener, firstRun, nullptr), TableListener::kUnanswered);
    EXPECT_EQ(server->SendMessageTo(&listener, messages::kRaceStart.Id(), nullptr), 1);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"race start", "contact 5", "race start"}));
}
