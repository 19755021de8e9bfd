/*
 * Checks how HttpMessageFactory passes a reply to its listeners: in which order, with which
 * record, and what happens when a listener leaves, dies or keeps the record in the middle of a
 * pass. Listeners write into a journal shared within the test, and onCall lets a test act inside
 * the pass. The factory is one object for the whole run, so a stored record outlasts its test
 * unless it is removed by name, while a destroyed listener drops out by itself.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "server/HttpMessageFactory.h"
#include "server/HttpResponseCallBackInterface.h"
#include "server/HttpStartResponse.h"

namespace {

// Notes every call in a shared journal; a test may give it something to do inside its call.
class Listener : public HttpResponseCallBackInterface {
public:
    Listener(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}

    void httpResponseCallBack(int msgNumber, HttpResponseObject* response) override {
        journal_.push_back(name_ + ":" + std::to_string(msgNumber));
        seen.push_back(response);
        // Has to stay the last step: onCall may delete this listener, and touching a member
        // afterwards would read freed memory.
        if (onCall) {
            onCall(response);
        }
    }

    // For comparing addresses only: a record is freed after its pass unless a listener put it in
    // the store.
    std::vector<HttpResponseObject*> seen;
    std::function<void(HttpResponseObject*)> onCall;

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

// A record whose life the test can watch.
class CountedRecord : public HttpResponseObject {
public:
    explicit CountedRecord(int& alive) : alive_(alive) { ++alive_; }
    ~CountedRecord() override { --alive_; }

private:
    int& alive_;
};

HttpMessageFactory& factory() { return *HttpMessageFactory::getInstance(); }

const char* const kStartReply = R"({"uid":"10086","nickname":"Ann","avatar":30})";

TEST(HttpMessageFactory, LastRegisteredIsCalledFirstAndAllShareOneRecord) {
    std::vector<std::string> journal;
    Listener title("title", journal), hub("hub", journal);
    factory().regiseterHttpResponse(100001, &title);
    factory().regiseterHttpResponse(100001, &hub);

    factory().dispatchMsg(100001, kStartReply, 0);

    EXPECT_EQ(journal, (std::vector<std::string>{"hub:100001", "title:100001"}));
    ASSERT_EQ(hub.seen.size(), 1u);
    EXPECT_EQ(hub.seen[0], title.seen[0]);
}

TEST(HttpMessageFactory, ListenerReadsTheRecordOfItsNumber) {
    std::vector<std::string> journal;
    Listener screen("screen", journal);
    std::string uid;
    // The cast is unchecked and fits because 100001 gives an HttpStartResponse. uid is copied
    // inside the call, before the record is freed.
    screen.onCall = [&](HttpResponseObject* response) { uid = static_cast<HttpStartResponse*>(response)->uid; };
    factory().regiseterHttpResponse(100001, &screen);
    factory().dispatchMsg(100001, kStartReply, 0);
    EXPECT_EQ(uid, "10086");
}

TEST(HttpMessageFactory, DoubleRegistrationGivesOneCall) {
    std::vector<std::string> journal;
    Listener screen("screen", journal);
    qoru::LogCapture log;
    factory().regiseterHttpResponse(100002, &screen);
    factory().regiseterHttpResponse(100002, &screen);
    EXPECT_EQ(log.lines().size(), 2u) << "each registration is logged, also the one that changes nothing";

    factory().dispatchMsg(100002, R"({"success":true})", 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"screen:100002"}));
}

// second is called first and takes first off the list, yet first still gets this reply:
// unregistering counts from the next pass on. A destroyed listener, by contrast, must drop out of
// the running pass at once.
TEST(HttpMessageFactory, ListenerUnregisteredDuringAPassIsStillCalledInItButNotInTheNext) {
    std::vector<std::string> journal;
    Listener first("first", journal), second("second", journal);
    factory().regiseterHttpResponse(100001, &first);
    factory().regiseterHttpResponse(100001, &second);
    second.onCall = [&](HttpResponseObject*) { factory().unRegisterHttpResponse(100001, &first); };

    factory().dispatchMsg(100001, kStartReply, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"second:100001", "first:100001"}));

    journal.clear();
    factory().dispatchMsg(100001, kStartReply, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"second:100001"}));
}

// killer is registered last and so called first. Listener has no destructor code, so its base
// class has to take doomed off the list, also for the pass under way; otherwise a freed object
// would be called.
TEST(HttpMessageFactory, ListenerDestroyedDuringAPassIsNotCalledAfterwards) {
    std::vector<std::string> journal;
    auto doomed = std::make_unique<Listener>("doomed", journal);
    Listener killer("killer", journal);
    factory().regiseterHttpResponse(100001, doomed.get());
    factory().regiseterHttpResponse(100001, &killer);
    // A screen removed by another screen's reply handling dies in the middle of the pass.
    killer.onCall = [&](HttpResponseObject*) { doomed.reset(); };

    factory().dispatchMsg(100001, kStartReply, 0);

    EXPECT_EQ(journal, (std::vector<std::string>{"killer:100001"}));
    EXPECT_EQ(factory().listenersOf(100001), (std::vector<HttpResponseCallBackInterface*>{&killer}));
}

TEST(HttpMessageFactory, ListenerMayDestroyItselfInItsCall) {
    std::vector<std::string> journal;
    Listener first("first", journal);
    auto* self = new Listener("self", journal);
    factory().regiseterHttpResponse(100001, &first);
    factory().regiseterHttpResponse(100001, self);
    // The lambda does nothing after the delete. self is called first, so the pass then has to go
    // on to first without using the freed listener.
    self->onCall = [self](HttpResponseObject*) { delete self; };

    factory().dispatchMsg(100001, kStartReply, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"self:100001", "first:100001"}));
}

TEST(HttpMessageFactory, FailedTransferNeverReachesAListener) {
    std::vector<std::string> journal;
    Listener screen("screen", journal);
    factory().regiseterHttpResponse(100001, &screen);
    qoru::LogCapture log;

    // The third argument tells how the transfer ended: with 404 in place of 0 the reply is logged
    // but given to no listener, however valid its text is.
    factory().dispatchMsg(100001, kStartReply, 404);
    factory().dispatchMsg(-1, kStartReply, 404);

    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(log.contains("key = 100001, data = {"));
}

TEST(HttpMessageFactory, NumberWithoutRecordIsNotifiedWithNull) {
    std::vector<std::string> journal;
    Listener screen("screen", journal);
    factory().regiseterHttpResponse(4242, &screen);
    // No record type belongs to 4242, so the text is not parsed and a listener for such a number
    // has to expect null.
    factory().dispatchMsg(4242, "anything", 0);
    ASSERT_EQ(screen.seen.size(), 1u);
    EXPECT_EQ(screen.seen[0], nullptr);
}

TEST(HttpMessageFactory, NumberNobodyListenedToIsDroppedSilently) {
    qoru::LogCapture log;
    // Silent only while nothing in the run has ever registered for the number; one whose listeners
    // have left is logged, as the next test shows. No test may therefore register 100007.
    factory().dispatchMsg(100007, R"({"success":true})", 0);
    EXPECT_FALSE(log.contains("未处理应答"));
    EXPECT_FALSE(log.contains("notifyHttpResponseCallBackMethod"));
}

TEST(HttpMessageFactory, NumberWhoseListenersAllLeftIsLoggedAsUnhandled) {
    std::vector<std::string> journal;
    {
        Listener friends("friends", journal);
        factory().regiseterHttpResponse(100003, &friends);
        factory().regiseterHttpResponse(100005, &friends);
        // One call clears both numbers. The check stands inside the block, while friends is still
        // alive, so its destruction cannot be what emptied the list.
        factory().unRegisterAllHttpResponse(&friends);
        EXPECT_TRUE(factory().listenersOf(100005).empty());
    }
    qoru::LogCapture log;
    factory().dispatchMsg(100003, R"({"success":true})", 0);
    EXPECT_TRUE(log.contains("**************未处理应答:100003**************"));
    EXPECT_TRUE(journal.empty());
}

TEST(HttpMessageFactory, StoreOwnsWhatItKeeps) {
    int alive = 0;
    auto* kept = new CountedRecord(alive);
    factory().pushHttpResponseToStack("kept", kept);
    EXPECT_TRUE(factory().containtHttpResponseObjInStack(kept));
    EXPECT_EQ(factory().findHttpResponseInStack("kept"), kept);

    // The new record raises alive to 2, then the push deletes the old one and brings it back to 1.
    // kept points to freed memory from here on.
    factory().pushHttpResponseToStack("kept", new CountedRecord(alive));
    EXPECT_EQ(alive, 1) << "a push under a taken name deletes the record kept before";
    factory().removeHttpResponseFromStack("kept");
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(factory().findHttpResponseInStack("kept"), nullptr);
}

TEST(HttpMessageFactory, ListenerMayKeepTheDispatchedRecord) {
    std::vector<std::string> journal;
    Listener keeper("keeper", journal);
    // Storing the record during its pass moves ownership to the store, so the factory must not
    // free it when the pass ends.
    keeper.onCall = [](HttpResponseObject* response) { factory().pushHttpResponseToStack("start", response); };
    factory().regiseterHttpResponse(100001, &keeper);

    factory().dispatchMsg(100001, kStartReply, 0);
    factory().unRegisterHttpResponse(100001, &keeper);

    auto* kept = static_cast<HttpStartResponse*>(factory().findHttpResponseInStack("start"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->uid, "10086"); // still alive after the pass: ASan would report a use after free
    factory().removeHttpResponseFromStack("start");
}

TEST(HttpMessageFactory, RecordKeptAndForgottenDuringItsPassIsFreedOnce) {
    std::vector<std::string> journal;
    Listener keeper("keeper", journal);
    // The removal must not delete the record while its pass is running; the pass still holds it
    // and frees it at the end.
    keeper.onCall = [](HttpResponseObject* response) {
        factory().pushHttpResponseToStack("brief", response);
        factory().removeHttpResponseFromStack("brief");
    };
    factory().regiseterHttpResponse(100001, &keeper);
    factory().dispatchMsg(100001, kStartReply, 0); // ASan reports a double free here if the store deleted it
    EXPECT_EQ(factory().findHttpResponseInStack("brief"), nullptr);
}

} // namespace
