/*
 * Routes replies from the server to registered listeners and stores records that must live longer.
 * dispatchMsg makes the record for the number, lets it read the body, runs a pass over the
 * listeners, and then deletes the record unless a listener put it into the store. Listeners may
 * register, unregister, dispatch or be destroyed inside their call, so each pass walks its own
 * copy of the list, and passes_ lets a destructor reach the copies. Nothing here locks, so all
 * calls belong on one thread.
 */
#include "server/HttpMessageFactory.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "server/HttpAddFriendResponse.h"
#include "server/HttpDelFriendResponse.h"
#include "server/HttpFriendsListResponse.h"
#include "server/HttpModifyAvatarResponse.h"
#include "server/HttpModifyNicknameResponse.h"
#include "server/HttpRequestGiftResponse.h"
#include "server/HttpResererResponse.h"
#include "server/HttpResponseCallBackInterface.h"
#include "server/HttpResponseObject.h"
#include "server/HttpSendGiftResponse.h"
#include "server/HttpStartResponse.h"

HttpMessageFactory* HttpMessageFactory::getInstance() {
    // Never destroyed: listeners that outlive static destruction still find it.
    static HttpMessageFactory* instance = new HttpMessageFactory();
    return instance;
}

std::unique_ptr<HttpResponseObject> HttpMessageFactory::makeResponse(int msgNumber) {
    switch (msgNumber) {
    case 100001: return std::make_unique<HttpStartResponse>();
    case 100002: return std::make_unique<HttpRequestGiftResponse>();
    case 100003: return std::make_unique<HttpFriendsListResponse>();
    case 100004: return std::make_unique<HttpAddFriendResponse>();
    case 100005: return std::make_unique<HttpDelFriendResponse>();
    case 100006: return std::make_unique<HttpSendGiftResponse>();
    case 100007: return std::make_unique<HttpResererResponse>();
    case 100008: return std::make_unique<HttpModifyAvatarResponse>();
    case 100009: return std::make_unique<HttpModifyNicknameResponse>();
    default: return nullptr;
    }
}

void HttpMessageFactory::dispatchMsg(int msgNumber, std::string body, int status) {
    qoru::log(">>>HttpMessageFactory::dispatchMsg  key = %d, data = %s", msgNumber,
              HttpResponseObject::logExcerpt(body).c_str());
    if (status != 0) {
        return;
    }
    std::unique_ptr<HttpResponseObject> response = makeResponse(msgNumber);
    // Listeners still hear of a number without a record, but get null, so they must check before
    // using the response.
    if (!response) {
        notifyHttpResponseCallBackMethod(msgNumber, nullptr);
        return;
    }
    // Text that cannot be read does not stop the pass: listeners then get a record with its
    // defaults.
    response->read(body);
    // The mark keeps the store from deleting the record while this function still owns it, for
    // example when a listener pushes it and removes it again within the same call.
    inFlight_.push_back(response.get());
    notifyHttpResponseCallBackMethod(msgNumber, response.get());
    std::erase(inFlight_, response.get());
    // Exactly one owner must remain: a record now in the store is released here, and any other is
    // deleted when the pointer goes out of scope.
    if (containtHttpResponseObjInStack(response.get())) {
        response.release(); // the store owns it now
    }
}

void HttpMessageFactory::regiseterHttpResponse(int msgNumber, HttpResponseCallBackInterface* listener) {
    qoru::log("regiseterHttpResponse key = %d", msgNumber);
    QORU_FAIL_IF_VOID(listener == nullptr, "regiseterHttpResponse: no listener for %d", msgNumber);
    auto& list = listeners_[msgNumber];
    // Registering again changes nothing, so the listener keeps its old place in the calling order.
    if (std::find(list.begin(), list.end(), listener) == list.end()) {
        list.push_back(listener);
    }
}

void HttpMessageFactory::unRegisterHttpResponse(int msgNumber, HttpResponseCallBackInterface* listener) {
    auto entry = listeners_.find(msgNumber);
    if (entry == listeners_.end()) {
        return;
    }
    // The emptied list stays in the map; notifyHttpResponseCallBackMethod relies on that to log a
    // reply nobody takes any more.
    std::erase(entry->second, listener);
}

void HttpMessageFactory::unRegisterAllHttpResponse(HttpResponseCallBackInterface* listener) {
    for (auto& [msgNumber, list] : listeners_) {
        std::erase(list, listener);
    }
}

void HttpMessageFactory::listenerDestroyed(HttpResponseCallBackInterface* listener) {
    unRegisterAllHttpResponse(listener);
    for (auto* pass : passes_) {
        // Slots are set to null rather than erased, so the indexes of running passes stay right.
        // The pointer is only compared, never called, as its object is already being destroyed.
        std::replace(pass->begin(), pass->end(), listener, static_cast<HttpResponseCallBackInterface*>(nullptr));
    }
}

void HttpMessageFactory::runPass(int msgNumber, const std::function<void(HttpResponseCallBackInterface*)>& call) {
    auto entry = listeners_.find(msgNumber);
    if (entry == listeners_.end()) {
        return;
    }
    // Callbacks may change the registered list, which would invalidate a loop running over it
    // directly. A listener added during the pass is first called in the next one.
    std::vector<HttpResponseCallBackInterface*> pass = entry->second;
    passes_.push_back(&pass);
    // The test compares before it decrements, so the unsigned index never wraps in the body: three
    // listeners are visited as 2, 1, 0, and an empty list not at all.
    for (size_t index = pass.size(); index-- > 0;) {
        if (pass[index] != nullptr) { // null: destroyed by an earlier call of this pass
            call(pass[index]);
        }
    }
    // The copy is a local, so its address must leave passes_ before the function returns.
    passes_.erase(std::find(passes_.begin(), passes_.end(), &pass));
}

void HttpMessageFactory::notifyHttpResponseCallBackMethod(int msgNumber, HttpResponseObject* response) {
    auto entry = listeners_.find(msgNumber);
    // A number that never had a listener has no entry and ends silently in runPass; only an
    // emptied list is logged.
    if (entry != listeners_.end() && entry->second.empty()) {
        qoru::log("**************未处理应答:%d**************", msgNumber);
        return;
    }
    runPass(msgNumber, [msgNumber, response](HttpResponseCallBackInterface* listener) {
        qoru::log("notifyHttpResponseCallBackMethod msgNumber:%d", msgNumber);
        listener->httpResponseCallBack(msgNumber, response);
    });
}

// dispatchMsg does not call this, not even for a nonzero status.
void HttpMessageFactory::notifyHttpRequestFailed(int msgNumber) {
    runPass(msgNumber,
            [msgNumber](HttpResponseCallBackInterface* listener) { listener->httpRequestFailed(msgNumber); });
}

std::vector<HttpResponseCallBackInterface*> HttpMessageFactory::listenersOf(int msgNumber) const {
    auto entry = listeners_.find(msgNumber);
    return entry == listeners_.end() ? std::vector<HttpResponseCallBackInterface*>{} : entry->second;
}

void HttpMessageFactory::pushHttpResponseToStack(const std::string& name, HttpResponseObject* response) {
    QORU_FAIL_IF_VOID(response == nullptr, "pushHttpResponseToStack: no record for \"%s\"", name.c_str());
    auto kept = kept_.find(name);
    if (kept == kept_.end()) {
        kept_.emplace(name, response);
        return;
    }
    HttpResponseObject* previous = kept->second;
    // The new record takes the name before the old one is checked; otherwise the old one would
    // still count as kept and never be deleted. Pushing the same record again must not delete it,
    // hence the comparison.
    kept->second = response;
    if (previous != response) {
        deleteUnlessKept(previous);
    }
}

// The store keeps ownership, so the pointer holds only until the name is removed or given another
// record.
HttpResponseObject* HttpMessageFactory::findHttpResponseInStack(const std::string& name) const {
    auto kept = kept_.find(name);
    return kept == kept_.end() ? nullptr : kept->second;
}

void HttpMessageFactory::removeHttpResponseFromStack(const std::string& name) {
    auto kept = kept_.find(name);
    if (kept == kept_.end()) {
        return;
    }
    HttpResponseObject* response = kept->second;
    // The name goes first, so that deleteUnlessKept finds the record only under its other names.
    kept_.erase(kept);
    deleteUnlessKept(response);
}

void HttpMessageFactory::deleteUnlessKept(HttpResponseObject* response) {
    // A record kept under two names goes with the last of them; one whose pass runs goes with the pass.
    bool inFlight = std::find(inFlight_.begin(), inFlight_.end(), response) != inFlight_.end();
    if (!inFlight && !containtHttpResponseObjInStack(response)) {
        delete response;
    }
}

bool HttpMessageFactory::containtHttpResponseObjInStack(const HttpResponseObject* response) const {
    return std::any_of(kept_.begin(), kept_.end(), [response](const auto& kept) { return kept.second == response; });
}
