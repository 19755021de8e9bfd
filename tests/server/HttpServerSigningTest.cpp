#include <string>

#include <gtest/gtest.h>

#include "server/HttpServer.h"

namespace {

TEST(HttpServerSigning, HashIsLowerCaseHexMd5OfPackageTimeAndKey) {
    EXPECT_EQ(HttpServer::signature("com.example.game", 1700000000, "AbCdEfGh123456"),
              "7d42dac7560414403edafea1b3bbee26");
    // Nothing is put between the parts: an empty package id and key hash the time stamp alone.
    EXPECT_EQ(HttpServer::signature("", 0, ""), "cfcd208495d565ef66e7dff9f98764da");
}

TEST(HttpServerSigning, PostDataAppendsPackageHashAndTime) {
    EXPECT_EQ(HttpServer::postData("cmd=friends&uid=1", "com.example.game", "7d42", 1700000000),
              "cmd=friends&uid=1&bid=com.example.game&hash=7d42&ts=1700000000");
    EXPECT_EQ(HttpServer::postData("", "b", "h", 5), "&bid=b&hash=h&ts=5");
}

} // namespace
