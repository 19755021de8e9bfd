/*
 * Turns marked asset bytes back into plaintext as the engine reads them. The read hook hands each
 * file's bytes to the shared decoder, which compares their start with the stored marker, strips it
 * and runs the XXTEA routines on the rest. Those work on 32-bit words, so byte strings are packed
 * first and unpacked afterwards. Key and marker live in the shared decoder and are consulted on
 * each read, so a change affects later reads only.
 */
#include "core/ResourcesDecode.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/engine/FileUtils.h"

namespace {

constexpr uint32_t delta = 0x9E3779B9;

using Key = std::array<uint32_t, 4>;

Key makeKey(std::string_view key) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, key.data(), key.size() < 16 ? key.size() : 16);
    Key words{};
    for (size_t i = 0; i < 4; ++i)
        words[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
                   uint32_t(bytes[4 * i + 3]) << 24;
    return words;
}

// Rounds up to whole words: 5 bytes give 2 words, the last three bytes of the second staying zero.
// The cast to unsigned char keeps bytes from 0x80 up from sign-extending over their neighbours.
std::vector<uint32_t> toWords(std::string_view bytes) {
    std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
    for (size_t i = 0; i < bytes.size(); ++i)
        words[i / 4] |= uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * (i % 4));
    return words;
}

// The count must not exceed four times the number of words.
std::string toBytes(const std::vector<uint32_t>& words, size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((words[i / 4] >> (8 * (i % 4))) & 0xFF);
    return bytes;
}

uint32_t mix(uint32_t sum, uint32_t y, uint32_t z, size_t p, uint32_t e, const Key& k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void encryptWords(std::vector<uint32_t>& v, const Key& k) {
    size_t n = v.size();
    if (n < 2)
        return;
    // Short inputs get more rounds: 3 words give 6 + 17 = 23, and 53 or more give 6. Decryption
    // must compute the same number.
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    while (rounds-- > 0) {
        sum += delta;
        uint32_t e = (sum >> 2) & 3;
        size_t p = 0;
        for (; p < n - 1; ++p) {
            uint32_t y = v[p + 1];
            // z carries the word just updated into the next step, so the order of p matters.
            z = v[p] += mix(sum, y, z, p, e, k);
        }
        uint32_t y = v[0];
        z = v[n - 1] += mix(sum, y, z, p, e, k);
    }
}

void decryptWords(std::vector<uint32_t>& v, const Key& k) {
    size_t n = v.size();
    if (n < 2)
        return;
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    uint32_t sum = rounds * delta;
    uint32_t y = v[0];
    // delta is odd, so the wrapping sum reaches zero only after exactly the computed number of
    // rounds, undoing them last to first.
    while (sum != 0) {
        uint32_t e = (sum >> 2) & 3;
        size_t p = n - 1;
        for (; p > 0; --p) {
            uint32_t z = v[p - 1];
            y = v[p] -= mix(sum, y, z, p, e, k);
        }
        uint32_t z = v[n - 1];
        y = v[0] -= mix(sum, y, z, p, e, k);
        sum -= delta;
    }
}

} // namespace

std::string xxtea_encrypt(std::string_view plaintext, std::string_view key) {
    std::vector<uint32_t> words = toWords(plaintext);
    words.push_back(static_cast<uint32_t>(plaintext.size()));
    encryptWords(words, makeKey(key));
    return toBytes(words, words.size() * 4);
}

std::optional<std::string> xxtea_decrypt(std::string_view ciphertext, std::string_view key) {
    std::vector<uint32_t> words = toWords(ciphertext);
    if (words.size() < 2)
        return std::nullopt;
    decryptWords(words, makeKey(key));
    size_t n = words.size();
    int64_t length = words[n - 1];
    // Padding adds at most 3 bytes, so n words allow only four lengths: for n = 3, 5 to 8. This
    // also bounds the count given to toBytes.
    if (length < int64_t(4 * n) - 7 || length > int64_t(4 * n) - 4)
        return std::nullopt;
    return toBytes(words, static_cast<size_t>(length));
}

ResourcesDecode* ResourcesDecode::sharedDecode() {
    static ResourcesDecode* decode = new ResourcesDecode();
    return decode;
}

void ResourcesDecode::setXXTeaKey(const char* key, int keyLength, const char* sign, int signLength) {
    if (!key || keyLength <= 0 || !sign || signLength <= 0) {
        enabled_ = false;
        return;
    }
    key_.assign(key, static_cast<size_t>(keyLength));
    sign_.assign(sign, static_cast<size_t>(signLength));
    enabled_ = true;
}

void ResourcesDecode::cleanupXXTEAKeyAndSign() {
    key_.clear();
    sign_.clear();
}

bool ResourcesDecode::isEncoded(std::string_view bytes) const {
    // After cleanup the marker is empty and would match every file; this test lets them through
    // unchanged instead.
    if (!enabled_ || sign_.empty() || bytes.size() < sign_.size())
        return false;
    return bytes.substr(0, sign_.size()) == sign_;
}

std::optional<std::string> ResourcesDecode::decodeData(std::string bytes) const {
    if (!isEncoded(bytes))
        return bytes;
    return xxtea_decrypt(std::string_view(bytes).substr(sign_.size()), key_);
}

bool ResourcesDecode::decodeDataFile(std::string& buffer, long* size, long* finalSize) const {
    bool decoded = true;
    if (isEncoded(buffer)) {
        auto plain = xxtea_decrypt(std::string_view(buffer).substr(sign_.size()), key_);
        decoded = plain.has_value();
        // The plaintext is a separate string, so the buffer it was read from can be replaced here.
        buffer = plain ? std::move(*plain) : std::string();
    }
    if (size)
        *size = static_cast<long>(buffer.size());
    if (finalSize)
        *finalSize = static_cast<long>(buffer.size());
    return decoded;
}

void ResourcesDecode::installReadHook() {
    qoru::FileUtils::getInstance()->setReadHook(
        [](const std::string&, std::string bytes) { return sharedDecode()->decodeData(std::move(bytes)); });
}
