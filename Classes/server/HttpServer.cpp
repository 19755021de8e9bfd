#include "server/HttpServer.h"

#include <openssl/evp.h>

#include "platform/base/Log.h"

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
