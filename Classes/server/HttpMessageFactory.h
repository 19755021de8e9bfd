#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class HttpResponseCallBackInterface;
class HttpResponseObject;

// Hands each game-server reply, read into the record of its message number, to the listeners of that
// number, the most recently registered first. Made on first use and never destroyed.
class HttpMessageFactory {
public:
    static HttpMessageFactory* getInstance();

    // One completed command: `status` is 0 for a transfer that succeeded, else its response code, and
    // then no listener hears of it.
    void dispatchMsg(int msgNumber, std::string body, int status);

    // A listener appears at most once per number; a number keeps its entry once it had a listener.
    void regiseterHttpResponse(int msgNumber, HttpResponseCallBackInterface* listener);
    void unRegisterHttpResponse(int msgNumber, HttpResponseCallBackInterface* listener);
    void unRegisterAllHttpResponse(HttpResponseCallBackInterface* listener);

    // Calls the listeners of the number as they were registered when the call began. A listener
    // unregistered meanwhile is still called; one destroyed meanwhile is not.
    void notifyHttpResponseCallBackMethod(int msgNumber, HttpResponseObject* response);
    // Tells the listeners of the number, in the same way, that a command of theirs will get no reply.
    void notifyHttpRequestFailed(int msgNumber);

    // Kept records outlive their notification pass; the store owns them.
    // Keeps the record under the name, deleting the one kept there before.
    void pushHttpResponseToStack(const std::string& name, HttpResponseObject* response);
    HttpResponseObject* findHttpResponseInStack(const std::string& name) const;
    // Forgets the name and deletes its record.
    void removeHttpResponseFromStack(const std::string& name);
    bool containtHttpResponseObjInStack(const HttpResponseObject* response) const;

    // The record that reads the replies of a number, or null for a number without one.
    static std::unique_ptr<HttpResponseObject> makeResponse(int msgNumber);

    // Called by the listener interface's destructor.
    void listenerDestroyed(HttpResponseCallBackInterface* listener);

    // The listeners of a number in registration order (empty when it has no entry).
    std::vector<HttpResponseCallBackInterface*> listenersOf(int msgNumber) const;

private:
    HttpMessageFactory() = default;
    void deleteUnlessKept(HttpResponseObject* response);
    // One pass over the listeners of the number as registered now, the latest first, skipping those destroyed
    // during the pass.
    void runPass(int msgNumber, const std::function<void(HttpResponseCallBackInterface*)>& call);

    std::map<int, std::vector<HttpResponseCallBackInterface*>> listeners_;
    std::map<std::string, HttpResponseObject*> kept_;
    // Records whose notification pass runs now; dispatchMsg deletes them unless the store keeps them.
    std::vector<HttpResponseObject*> inFlight_;
    // The listener copies of the passes running now (a listener may dispatch in its call).
    std::vector<std::vector<HttpResponseCallBackInterface*>*> passes_;
};
