#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Ref.h"

namespace qoru {

class HttpClient;
class HttpResponse;

// One HTTP request: what to send and whom to tell. The client keeps it alive until its completion
// has been delivered, so the sender may release it right after send().
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, UNKNOWN };
    using ResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

    HttpRequest() = default;
    // An autoreleased request.
    static HttpRequest* create();

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    void setRequestData(const char* buffer, size_t length) { data_.assign(buffer, buffer + length); }
    char* getRequestData() { return data_.data(); }
    size_t getRequestDataSize() const { return data_.size(); }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    void setResponseCallback(ResponseCallback callback) { callback_ = std::move(callback); }
    const ResponseCallback& getResponseCallback() const { return callback_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

private:
    std::string url_;
    Type type_ = Type::UNKNOWN;
    std::vector<char> data_;
    std::string tag_;
    ResponseCallback callback_;
    void* userData_ = nullptr;
};

} // namespace qoru
