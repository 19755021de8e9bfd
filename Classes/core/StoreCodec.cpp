#include "core/StoreCodec.h"

#include <array>
#include <cstdint>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t charactersPerLine = 72;
constexpr uint8_t insignificant = 0xFF;

constexpr std::array<uint8_t, 256> makeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (auto& entry : table)
        entry = insignificant;
    for (uint8_t value = 0; value < 64; ++value)
        table[static_cast<unsigned char>(alphabet[value])] = value;
    table['='] = 0;
    return table;
}

constexpr std::array<uint8_t, 256> decodeTable = makeDecodeTable();

} // namespace

std::string base64_encode(const unsigned char* data, size_t length) {
    size_t groups = length / 3 + (length % 3 ? 1 : 0);
    size_t characters = groups * 4;
    std::string out(characters + (characters + charactersPerLine - 1) / charactersPerLine, '\0');
    char* write = out.data();
    size_t onLine = 0;
    size_t at = 0;
    for (; at + 3 <= length; at += 3) {
        uint32_t bits = uint32_t(data[at]) << 16 | uint32_t(data[at + 1]) << 8 | data[at + 2];
        write[0] = alphabet[bits >> 18];
        write[1] = alphabet[(bits >> 12) & 63];
        write[2] = alphabet[(bits >> 6) & 63];
        write[3] = alphabet[bits & 63];
        write += 4;
        onLine += 4;
        if (onLine == charactersPerLine) {
            *write++ = '\n';
            onLine = 0;
        }
    }
    size_t left = length - at;
    if (left == 1) {
        write[0] = alphabet[data[at] >> 2];
        write[1] = alphabet[(data[at] & 3) << 4];
        write[2] = '=';
        write[3] = '=';
        write[4] = '\n';
        write += 5;
    } else if (left == 2) {
        write[0] = alphabet[data[at] >> 2];
        write[1] = alphabet[(data[at] & 3) << 4 | data[at + 1] >> 4];
        write[2] = alphabet[(data[at + 1] & 15) << 2];
        write[3] = '=';
        write[4] = '\n';
        write += 5;
    } else if (onLine > 0) {
        *write++ = '\n';
    }
    out.resize(static_cast<size_t>(write - out.data()));
    return out;
}

std::optional<std::string> base64_decode(const char* text, size_t length) {
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    size_t significant = 0;
    for (size_t k = 0; k < length; ++k)
        significant += decodeTable[in[k]] != insignificant;
    if (significant % 4 != 0)
        return std::nullopt;

    std::string out(significant / 4 * 3, '\0');
    auto* write = reinterpret_cast<unsigned char*>(out.data());
    unsigned char group[4] = {0, 0, 0, 0};
    uint32_t bits = 0;
    int filled = 0;
    for (size_t k = 0; k < length; ++k) {
        uint8_t value = decodeTable[in[k]];
        if (value == insignificant)
            continue;
        group[filled] = in[k];
        bits = bits << 6 | value;
        if (++filled == 4) {
            write[0] = static_cast<unsigned char>(bits >> 16);
            write[1] = static_cast<unsigned char>(bits >> 8);
            write[2] = static_cast<unsigned char>(bits);
            write += 3;
            filled = 0;
            bits = 0;
        }
    }
    if (!out.empty()) {
        if (group[2] == '=')
            out.resize(out.size() - 2);
        else if (group[3] == '=')
            out.resize(out.size() - 1);
    }
    return out;
}

void prepare_key(const unsigned char* key, size_t keyLength, rc4_state* state) {
    unsigned char* s = state->permutation;
    for (int k = 0; k < 256; ++k)
        s[k] = static_cast<unsigned char>(k);
    state->i = 0;
    state->j = 0;
    if (keyLength == 0)
        return;
    unsigned char j = 0;
    size_t keyAt = 0;
    for (int k = 0; k < 256; ++k) {
        j = static_cast<unsigned char>(j + s[k] + key[keyAt]);
        unsigned char swap = s[k];
        s[k] = s[j];
        s[j] = swap;
        if (++keyAt == keyLength)
            keyAt = 0;
    }
}

void rc4(unsigned char* buffer, size_t length, rc4_state* state) {
    unsigned char* s = state->permutation;
    unsigned char i = state->i;
    unsigned char j = state->j;
    for (size_t k = 0; k < length; ++k) {
        i = static_cast<unsigned char>(i + 1);
        unsigned char si = s[i];
        j = static_cast<unsigned char>(j + si);
        unsigned char sj = s[j];
        s[i] = sj;
        s[j] = si;
        buffer[k] ^= s[static_cast<unsigned char>(si + sj)];
    }
    state->i = i;
    state->j = j;
}

std::string rc4_base64_encrypt(std::string_view key, std::string_view text) {
    std::string work(text);
    rc4_state state;
    prepare_key(reinterpret_cast<const unsigned char*>(key.data()), key.size(), &state);
    rc4(reinterpret_cast<unsigned char*>(work.data()), work.size(), &state);
    return base64_encode(reinterpret_cast<const unsigned char*>(work.data()), work.size());
}

std::optional<std::string> rc4_base64_decryptLength(std::string_view key, const char* text, size_t length) {
    std::optional<std::string> bytes = base64_decode(text, length);
    if (!bytes)
        return std::nullopt;
    rc4_state state;
    prepare_key(reinterpret_cast<const unsigned char*>(key.data()), key.size(), &state);
    rc4(reinterpret_cast<unsigned char*>(bytes->data()), bytes->size(), &state);
    return bytes;
}

std::optional<std::string> rc4_base64_decrypt(std::string_view key, std::string_view text) {
    return rc4_base64_decryptLength(key, text.data(), text.size());
}
