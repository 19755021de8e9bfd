/*
 * Runs HTTP requests over libcurl's multi interface without blocking the frame. send configures a
 * transfer and files it under its easy handle, or queues a ready-made failure in refused_. The
 * frame hook calls poll, which advances the transfers, turns finished ones into responses and
 * passes these to deliver for the callbacks. No lock guards the shared containers, so send and
 * poll belong on one thread.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include "platform/base/FrameHooks.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"

namespace qoru {

// Everything libcurl points into while a request runs: the body sink, the error buffer and the
// header list. It lives behind a unique_ptr so its address stays fixed when ownership moves into
// transfers_. The easy handle is cleaned up before the header list it uses, and must have left the
// multi handle by then.
struct HttpClient::Transfer {
    CURL* easy = nullptr;
    RefPtr<HttpRequest> request;
    std::vector<char> body;
    size_t replyLimit = 0;
    bool tooLarge = false;
    double sentAt = 0;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy)
            curl_easy_cleanup(easy);
        if (headers)
            curl_slist_free_all(headers);
    }
};

namespace {

// The body never exceeds replyLimit, so the subtraction cannot wrap. With a limit of 100 and 90
// bytes held, a chunk of 10 fits and one of 11 ends the transfer. tooLarge lets poll tell this
// from other write errors.
size_t collectBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<HttpClient::Transfer*>(user);
    size_t bytes = size * count;
    // A peer cannot make the game hold more than the bound; taking fewer bytes than given ends the transfer.
    if (bytes > transfer->replyLimit - transfer->body.size()) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->body.insert(transfer->body.end(), data, data + bytes);
    return bytes;
}

size_t replyLimitSetting() {
    int limit = Settings::shared().getInt("http.max_reply", static_cast<int>(HttpClient::defaultReplyLimit));
    // Zero or a negative setting falls back to the default; a negative one cast to size_t would be
    // a huge limit.
    return limit > 0 ? static_cast<size_t>(limit) : HttpClient::defaultReplyLimit;
}

} // namespace

HttpClient* HttpClient::getInstance() {
    static HttpClient client;
    return &client;
}

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    FrameHooks::add([this] { poll(); });
}

HttpClient::~HttpClient() {
    auto* multi = static_cast<CURLM*>(multi_);
    // Handles leave the multi handle before clear() destroys them, and the multi handle goes
    // before the global state. Requests still waiting get no callback.
    for (auto& [easy, transfer] : transfers_)
        curl_multi_remove_handle(multi, transfer->easy);
    transfers_.clear();
    for (HttpResponse* response : refused_)
        response->release();
    refused_.clear();
    curl_multi_cleanup(multi);
    curl_global_cleanup();
}

void HttpClient::setTimeoutForConnect(int seconds) { connectTimeout_ = seconds > 0 ? seconds : 0; }

// This becomes CURLOPT_TIMEOUT, which bounds the whole transfer, connecting included; 0 means no
// limit. Running transfers keep the value they were sent with.
void HttpClient::setTimeoutForRead(int seconds) { readTimeout_ = seconds > 0 ? seconds : 0; }

void HttpClient::send(HttpRequest* request) {
    QORU_FAIL_IF_VOID(!request, "HttpClient: send without a request");
    auto type = request->getRequestType();
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->sentAt = sendClock_ ? sendClock_() : 0;
    transfer->easy = curl_easy_init();
    auto* multi = static_cast<CURLM*>(multi_);
    if (type == HttpRequest::Type::UNKNOWN || !transfer->easy) {
        // Refused requests still complete on a later frame, like every other.
        auto* response = new HttpResponse(request);
        response->setErrorBuffer(type == HttpRequest::Type::UNKNOWN ? "request type not set" : "no transfer handle");
        refused_.push_back(response);
        return;
    }
    CURL* easy = transfer->easy;
    curl_easy_setopt(easy, CURLOPT_URL, request->getUrl().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout_));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(readTimeout_));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectBody);
    transfer->replyLimit = replyLimitSetting();
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    // Stops a reply whose declared size is too large before its body arrives; collectBody covers
    // replies that declare none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->replyLimit));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    if (type == HttpRequest::Type::POST) {
        // No "Expect: 100-continue" round trip: bodies are small and peers may not answer it.
        transfer->headers = curl_slist_append(nullptr, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once;
        // otherwise the data would be measured up to its first zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request->getRequestDataSize()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request->getRequestData());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        auto* response = new HttpResponse(request);
        response->setErrorBuffer("cannot start the transfer");
        refused_.push_back(response);
        return;
    }
    // Keyed by the easy handle, which is how poll finds the transfer for a finished message.
    transfers_[easy] = std::move(transfer);
}

// Refused requests count whatever the time. With one refused and transfers sent at 2 and 5, time 3
// gives 2. Responses poll has already taken for delivery are no longer counted.
size_t HttpClient::pendingSentBy(double time) const {
    size_t count = refused_.size();
    for (const auto& [easy, transfer] : transfers_)
        if (transfer->sentAt <= time)
            ++count;
    return count;
}

void HttpClient::poll() {
    std::vector<HttpResponse*> done;
    // Taking the queue first means a request refused during a callback waits for the next poll.
    done.swap(refused_);
    if (!transfers_.empty()) {
        auto* multi = static_cast<CURLM*>(multi_);
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            auto it = transfers_.find(message->easy_handle);
            if (it == transfers_.end())
                continue;
            Transfer& transfer = *it->second;
            auto* response = new HttpResponse(transfer.request.get());
            long code = 0;
            curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &code);
            bool ok = message->data.result == CURLE_OK;
            response->setSucceed(ok);
            // An HTTP error status such as 404 is still CURLE_OK, so it counts as a success with
            // code 404. Code 0 goes with a failed transfer.
            response->setResponseCode(ok ? code : 0);
            response->setResponseData(std::move(transfer.body));
            if (transfer.tooLarge || message->data.result == CURLE_FILESIZE_EXCEEDED) {
                // Drops the part collected before the limit was hit; other failures keep their
                // partial body.
                response->setResponseData({});
                response->setErrorBuffer("reply larger than " + std::to_string(transfer.replyLimit) + " bytes");
            } else if (!ok) {
                response->setErrorBuffer(transfer.error[0] ? transfer.error : curl_easy_strerror(message->data.result));
            }
            // The message and the transfer are read before this point, because removing the handle
            // invalidates the message and erasing destroys the transfer. Removal precedes erasing,
            // which cleans up the easy handle.
            curl_multi_remove_handle(multi, transfer.easy);
            transfers_.erase(it);
            done.push_back(response);
        }
    }
    // Delivered after the multi handle is left alone, so a callback may send again.
    for (HttpResponse* response : done)
        deliver(response);
}

void HttpClient::deliver(HttpResponse* response) {
    HttpRequest* request = response->getHttpRequest();
    if (!response->isSucceed())
        log("HttpClient: %s failed: %s", request->getUrl().c_str(), response->getErrorBuffer());
    if (const auto& callback = request->getResponseCallback())
        callback(this, response);
    // Ends the client's own hold on the response, so it comes after the callback has used it.
    response->release();
}

} // namespace qoru
