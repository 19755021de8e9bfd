/*
 * Pins down how a command is signed: the hash over package id, time and key, the fields appended
 * to the post data, and the settings these values are read from. The functions are static and take
 * their inputs as arguments, so fixed values give fixed results.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "server/HttpServer.h"

namespace {

// The hashed text is the three parts joined in this order, here
// com.example.game1700000000AbCdEfGh123456. The time goes in as decimal digits, so the second case
// hashes the single character 0.
TEST(HttpServerSigning, HashIsLowerCaseHexMd5OfPackageTimeAndKey) {
    EXPECT_EQ(HttpServer::signature("com.example.game", 1700000000, "AbCdEfGh123456"),
              "7d42dac7560414403edafea1b3bbee26");
    // Nothing is put between the parts: an empty package id and key hash the time stamp alone.
    EXPECT_EQ(HttpServer::signature("", 0, ""), "cfcd208495d565ef66e7dff9f98764da");
}

TEST(HttpServerSigning, PostDataAppendsPackageHashAndTime) {
    EXPECT_EQ(HttpServer::postData("cmd=friends&uid=1", "com.example.game", "7d42", 1700000000),
              "cmd=friends&uid=1&bid=com.example.game&hash=7d42&ts=1700000000");
    // The separator belongs to the appended part, so the result may start with an ampersand.
    EXPECT_EQ(HttpServer::postData("", "b", "h", 5), "&bid=b&hash=h&ts=5");
}

TEST(HttpServerSettings, ComeFromTheSettingsAndAnUnsetOneIsNamed) {
    qoru::Settings& settings = qoru::Settings::shared();
    settings.set("server.api", "http://127.0.0.1:1/index.php");
    settings.set("server.time", "http://127.0.0.1:1/deploy/timestamp.php");
    settings.set("server.package", "com.example.game");
    settings.set("server.signing_key", "AbCdEfGh123456");
    auto config = HttpServer::readConfig();
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->api, "http://127.0.0.1:1/index.php");
    EXPECT_EQ(config->time, "http://127.0.0.1:1/deploy/timestamp.php");
    EXPECT_EQ(config->packageId, "com.example.game");
    EXPECT_EQ(config->signingKey, "AbCdEfGh123456");

    settings.set("server.signing_key", "");
    qoru::LogCapture log;
    // One setting that counts as unset is enough to get no configuration at all, and the log names
    // its key.
    EXPECT_FALSE(HttpServer::readConfig().has_value());
    EXPECT_TRUE(log.contains("\"server.signing_key\" is not set"));
    // The settings object is shared by the whole process, so the values are removed for the tests
    // that follow.
    settings.clear();
}

} // namespace
