#include "server/HttpServer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include <openssl/evp.h>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "server/HttpMessageFactory.h"

namespace {

std::string bodyText(const std::vector<char>& data) {
    auto end = std::find(data.begin(), data.end(), '\0');
    return std::string(data.begin(), end);
}

// Leading white space, an optional sign and the digits up to the first other character.
std::optional<int> leadingInt(const std::string& text) {
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

} // namespace

std::optional<HttpServer::Config> HttpServer::readConfig() {
    const qoru::Settings& settings = qoru::Settings::shared();
    Config config;
    const std::pair<const char*, std::string*> keys[] = {{"server.api", &config.api},
                                                         {"server.time", &config.time},
                                                         {"server.package", &config.packageId},
                                                         {"server.signing_key", &config.signingKey}};
    for (const auto& [key, field] : keys) {
        *field = settings.getString(key);
        QORU_FAIL_IF(field->empty(), std::nullopt, "HttpServer: setting \"%s\" is not set", key);
    }
    return config;
}

HttpServer* HttpServer::getInstance() {
    static HttpServer* instance = new HttpServer();
    return instance;
}

std::string HttpServer::signature(const std::string& packageId, int64_t timeStamp, const std::string& signingKey) {
    std::string hashed = packageId + std::to_string(timeStamp) + signingKey;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    QORU_FAIL_IF(EVP_Digest(hashed.data(), hashed.size(), digest, &length, EVP_md5(), nullptr) != 1, "",
                 "HttpServer: MD5 digest failed");
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int index = 0; index < length; ++index) {
        text += hex[digest[index] >> 4];
        text += hex[digest[index] & 0x0F];
    }
    return text;
}

std::string HttpServer::postData(const std::string& body, const std::string& packageId, const std::string& hash,
                                 int64_t timeStamp) {
    return body + "&bid=" + packageId + "&hash=" + hash + "&ts=" + std::to_string(timeStamp);
}

void HttpServer::commandFinished(const std::string& tag, bool succeeded, long responseCode,
                                 const std::vector<char>& data) {
    int msgNumber = leadingInt(tag).value_or(0);
    qoru::log("tag = %d,statusCode:%ld", msgNumber, responseCode);
    int status = 0;
    if (!succeeded) {
        qoru::log("http response error!!!!!!");
        msgNumber = -1;
        status = responseCode > INT_MAX || responseCode < INT_MIN ? -1 : static_cast<int>(responseCode);
    }
    HttpMessageFactory::getInstance()->dispatchMsg(msgNumber, bodyText(data), status);
}

int HttpServer::readServerTime(bool succeeded, const std::vector<char>& data) {
    if (!succeeded) {
        return 0;
    }
    std::string body = bodyText(data);
    std::optional<int> time = leadingInt(body);
    if (!time) {
        qoru::log("time-stamp reply \"%s\" is beyond 32 bits: no server time", body.c_str());
        return 0;
    }
    return *time;
}
