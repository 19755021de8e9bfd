/*
 * Posts signed commands to the game server and fetches the server clock; both kinds of request
 * come back through a callback on the one lasting instance. A command carries its message number
 * as the request's tag, which commandFinished turns back into a number to choose the listeners.
 * The settings a call needs are read again each time, so a changed setting counts from the next
 * call on. Both paths judge success by the same 2xx test and cut the body at its first zero byte
 * before reading it as text.
 */
#include "server/HttpServer.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/Md5.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "server/HttpMessageFactory.h"
#include "server/HttpResponseObject.h"

namespace {

// Without a zero byte the search ends at data.end() and the whole body is kept; an empty body
// gives an empty text.
std::string bodyText(const std::vector<char>& data) {
    auto end = std::find(data.begin(), data.end(), '\0');
    return std::string(data.begin(), end);
}

// An address left at "auto" means that the stand-in server never took it over: there is no server.
std::string addressSetting(const char* key) {
    std::string address = qoru::Settings::shared().getString(key);
    return address == "auto" ? std::string() : address;
}

} // namespace

std::optional<HttpServer::Config> HttpServer::readConfig() {
    const qoru::Settings& settings = qoru::Settings::shared();
    Config config;
    // The order of the keys decides which missing one is named, since the loop ends at the first
    // empty value.
    const std::pair<const char*, std::string*> keys[] = {{"server.api", &config.api},
                                                         {"server.time", &config.time},
                                                         {"server.package", &config.packageId},
                                                         {"server.signing_key", &config.signingKey}};
    // Only the two addresses go through the "auto" test; a package id or key is taken as it
    // stands. A command needs all four, so an unset "server.time" holds it back too.
    for (const auto& [key, field] : keys) {
        *field = field == &config.api || field == &config.time ? addressSetting(key) : settings.getString(key);
        QORU_FAIL_IF(field->empty(), std::nullopt, "HttpServer: setting \"%s\" is not set", key);
    }
    return config;
}

HttpServer* HttpServer::getInstance() {
    // The instance is never deleted, so the callbacks that capture `this` can't outlive it,
    // however late a reply comes.
    static HttpServer* instance = new HttpServer();
    return instance;
}

void HttpServer::sendHttpRequestByPost(int msgNumber, std::string body, int unused) {
    std::optional<Config> config = readConfig();
    if (!config) {
        qoru::log("HttpServer: command %d not sent", msgNumber);
        // Only the command's own listeners are told here; unlike a failed transfer, nothing is
        // dispatched under -1.
        HttpMessageFactory::getInstance()->notifyHttpRequestFailed(msgNumber);
        return;
    }
    // The device clock signs, never the server clock; one reading serves the hash and the field.
    int64_t timeStamp = VeyClass::getNowTime();
    std::string post =
        postData(body, config->packageId, signature(config->packageId, timeStamp, config->signingKey), timeStamp);
    qoru::log("http url:%s, postData: %s", config->api.c_str(), post.c_str());

    auto* request = new qoru::HttpRequest();
    request->setUrl(config->api);
    request->setRequestType(qoru::HttpRequest::Type::POST);
    // The tag is the only link from the reply back to its command; commandFinished parses it
    // again.
    request->setTag(std::to_string(msgNumber));
    request->setResponseCallback(
        [this](qoru::HttpClient* client, qoru::HttpResponse* response) { onHttpReqFinished(client, response); });
    request->setRequestData(post.data(), post.size());
    qoru::HttpClient::getInstance()->setTimeoutForRead(5);
    qoru::HttpClient::getInstance()->send(request);
    // Gives up the reference that `new` made, once the request has been handed to the client.
    request->release();
}

void HttpServer::onHttpReqFinished(qoru::HttpClient* client, qoru::HttpResponse* response) {
    // Without a response there is no request to take the tag from, so no message number could be
    // told.
    if (response == nullptr) {
        return;
    }
    // Covers only what isSucceed() reports; a reply that fails by its code alone, such as 404, is
    // still passed on as failed below.
    if (!response->isSucceed()) {
        qoru::log("HttpServer: %s", response->getErrorBuffer());
    }
    commandFinished(response->getHttpRequest()->getTag(), succeeded(response), response->getResponseCode(),
                    *response->getResponseData());
}

void HttpServer::sendTimeRequest() {
    // The time-stamp service takes no signature, so its address is all it needs.
    std::string url = addressSetting("server.time");
    QORU_FAIL_IF_VOID(url.empty(), "HttpServer: setting \"server.time\" is not set, time request not sent");
    auto* request = new qoru::HttpRequest();
    request->setUrl(url);
    request->setRequestType(qoru::HttpRequest::Type::GET);
    request->setResponseCallback(
        [this](qoru::HttpClient* client, qoru::HttpResponse* response) { timeRequestFinished(client, response); });
    qoru::HttpClient::getInstance()->setTimeoutForRead(5);
    qoru::HttpClient::getInstance()->send(request);
    request->release();
}

void HttpServer::timeRequestFinished(qoru::HttpClient* client, qoru::HttpResponse* response) {
    if (response == nullptr) {
        return;
    }
    qoru::log("statusCode:%ld", response->getResponseCode());
    bool ok = succeeded(response);
    if (!ok) {
        qoru::log("http response error!!!!!! %s", response->getErrorBuffer());
    }
    const std::vector<char>& data = *response->getResponseData();
    qoru::log(">>>>>result = %s", HttpResponseObject::logExcerpt(bodyText(data)).c_str());
    // The clock is stored before the event goes out, so listeners that read it get the new value.
    GameManager::shareGameManager()->setNowTimeFromServer(readServerTime(ok, data));
    // Posted also after a failure: the listeners see the clock at 0 and wait.
    qoru::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("getTimeFromServerSuccess");
}

bool HttpServer::succeeded(qoru::HttpResponse* response) {
    long code = response->getResponseCode();
    return response->isSucceed() && code >= 200 && code < 300;
}

std::string HttpServer::signature(const std::string& packageId, int64_t timeStamp, const std::string& signingKey) {
    // Package "ab", time 100 and key "k" hash the text "ab100k"; another order gives another hash.
    return qoru::md5Hex(packageId + std::to_string(timeStamp) + signingKey);
}

std::string HttpServer::postData(const std::string& body, const std::string& packageId, const std::string& hash,
                                 int64_t timeStamp) {
    return body + "&bid=" + packageId + "&hash=" + hash + "&ts=" + std::to_string(timeStamp);
}

void HttpServer::commandFinished(const std::string& tag, bool succeeded, long responseCode,
                                 const std::vector<char>& data) {
    int msgNumber = HttpResponseObject::leadingInt(tag).value_or(0);
    qoru::log("tag = %d,statusCode:%ld", msgNumber, responseCode);
    HttpMessageFactory* factory = HttpMessageFactory::getInstance();
    if (succeeded) {
        factory->dispatchMsg(msgNumber, bodyText(data), 0);
        return;
    }
    qoru::log("http response error!!!!!!");
    // `long` can be wider than `int`; a code that does not fit becomes -1 instead of being cut to
    // some other number.
    int status = responseCode > INT_MAX || responseCode < INT_MIN ? -1 : static_cast<int>(responseCode);
    // A command 100006 answered with 500 goes out as message -1 with status 500, and then the
    // listeners of 100006 hear of the failure.
    factory->dispatchMsg(-1, bodyText(data), status);
    factory->notifyHttpRequestFailed(msgNumber);
}

int64_t HttpServer::readServerTime(bool succeeded, const std::vector<char>& data) {
    if (!succeeded) {
        return 0;
    }
    std::string body = bodyText(data);
    // A body without digits reads as 0, not as nothing, so it passes the range test and gives 0
    // without the log line below.
    std::optional<int64_t> time = HttpResponseObject::leadingInt64(body);
    // The chests count with the clock and the stamps they keep, so it is held to the stamps' range.
    if (!time || *time > Player::stampLimit || *time < -Player::stampLimit) {
        qoru::log("time-stamp reply \"%s\" is beyond the range of a time stamp: no server time",
                  HttpResponseObject::logExcerpt(body).c_str());
        return 0;
    }
    return *time;
}
