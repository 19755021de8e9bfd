/*
 * Turns text into enciphered base64 and back. Encryption runs RC4 over a copy of the text and
 * encodes the result; decryption decodes first and then makes the same RC4 pass, because applying
 * one keystream twice restores the bytes. prepare_key must fill a state before rc4 uses it, and
 * further rc4 calls on that state continue its keystream, so each whole text gets a newly prepared
 * one.
 */
#include "core/StoreCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t charactersPerLine = 72;
// Like pad, this lies above 63, the largest real sextet, so one comparison can tell both from
// alphabet characters.
constexpr uint8_t insignificant = 0xFF;
// "=" is significant and decodes as zero; it has a value of its own so that the fast path leaves it.
constexpr uint8_t pad = 64;

constexpr std::array<uint8_t, 256> makeSextets() {
    std::array<uint8_t, 256> table{};
    for (auto& entry : table)
        entry = insignificant;
    for (uint8_t value = 0; value < 64; ++value)
        table[static_cast<unsigned char>(alphabet[value])] = value;
    table['='] = pad;
    return table;
}

constexpr std::array<uint8_t, 256> sextets = makeSextets();

} // namespace

std::string base64_encode(const unsigned char* data, size_t length) {
    size_t groups = length / 3 + (length % 3 ? 1 : 0);
    size_t characters = groups * 4;
    // Leaves room for one newline per started line: 100 bytes make 34 groups, 136 characters and 2
    // newlines, 138 in all.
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
    // The last group is padded to four characters: the single byte 0x41 gives sextets 16 and 16,
    // so "QQ==". onLine is at most 68 here, as it resets at 72, so the group fits on the current
    // line and one newline ends it.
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
    // Every three bytes written use up four characters of input, so this size is enough; skipped
    // characters only leave more of it unused.
    std::string out(length / 4 * 3 + 3, '\0');
    auto* write = reinterpret_cast<unsigned char*>(out.data());
    uint32_t bits = 0;
    int filled = 0;
    bool thirdIsPad = false;
    bool fourthIsPad = false;
    size_t k = 0;
    while (k < length) {
        // Whole groups of four alphabet characters between the line breaks take the fast way.
        if (filled == 0) {
            while (k + 4 <= length) {
                uint32_t a = sextets[in[k]], b = sextets[in[k + 1]], c = sextets[in[k + 2]], d = sextets[in[k + 3]];
                // The OR exceeds 63 as soon as one of the four is a pad or insignificant. The
                // group is then left unread for the slower path, which takes one character at a
                // time.
                if ((a | b | c | d) > 63)
                    break;
                uint32_t group = a << 18 | b << 12 | c << 6 | d;
                write[0] = static_cast<unsigned char>(group >> 16);
                write[1] = static_cast<unsigned char>(group >> 8);
                write[2] = static_cast<unsigned char>(group);
                write += 3;
                k += 4;
                // Forgets padding seen in an earlier group, since only the last group decides how
                // many bytes are dropped.
                thirdIsPad = fourthIsPad = false;
            }
            if (k >= length)
                break;
        }
        unsigned char character = in[k++];
        uint8_t value = sextets[character];
        if (value == insignificant)
            continue;
        if (value == pad)
            value = 0;
        if (filled == 2)
            thirdIsPad = character == '=';
        if (filled == 3)
            fourthIsPad = character == '=';
        // A pad adds six zero bits here, so it still counts towards its group of four.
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
    if (filled != 0)
        return std::nullopt;
    size_t size = static_cast<size_t>(write - reinterpret_cast<unsigned char*>(out.data()));
    // "QQ==" decodes to 41 00 00 and loses two bytes; "QUI=" decodes to 41 42 00 and loses one.
    if (size > 0)
        size -= thirdIsPad ? 2 : fourthIsPad ? 1 : 0;
    out.resize(size);
    return out;
}

void prepare_key(const unsigned char* key, size_t keyLength, rc4_state* state) {
    uint32_t* s = state->permutation;
    for (uint32_t k = 0; k < 256; ++k)
        s[k] = k;
    state->i = 0;
    state->j = 0;
    // Without this return the loop below would read key[0] of an empty key.
    if (keyLength == 0)
        return;
    uint32_t j = 0;
    size_t keyAt = 0;
    for (uint32_t k = 0; k < 256; ++k) {
        j = (j + s[k] + key[keyAt]) & 255;
        std::swap(s[k], s[j]);
        // A short key is repeated over the 256 steps; of a longer one only the first 256 bytes
        // count.
        if (++keyAt == keyLength)
            keyAt = 0;
    }
}

void rc4(unsigned char* buffer, size_t length, rc4_state* state) {
    uint32_t* s = state->permutation;
    uint32_t i = state->i;
    uint32_t j = state->j;
    auto next = [&]() -> uint32_t {
        i = (i + 1) & 255;
        uint32_t si = s[i];
        j = (j + si) & 255;
        uint32_t sj = s[j];
        // The swap does not change the sum si + sj, so the values read before it still select the
        // output byte.
        s[i] = sj;
        s[j] = si;
        return s[(si + sj) & 255];
    };
    size_t k = 0;
    // The first keystream byte goes into the lowest bits of the word, which a little-endian
    // machine stores at the lowest address. The result therefore equals that of the byte loop,
    // which does all the work on other machines.
    if constexpr (std::endian::native == std::endian::little) {
        // Eight keystream bytes at a time, applied as one word.
        for (; k + 8 <= length; k += 8) {
            uint64_t stream = 0;
            for (int shift = 0; shift < 64; shift += 8)
                stream |= static_cast<uint64_t>(next()) << shift;
            uint64_t word;
            // memcpy lets the buffer start at any alignment.
            std::memcpy(&word, buffer + k, 8);
            word ^= stream;
            std::memcpy(buffer + k, &word, 8);
        }
    }
    for (; k < length; ++k)
        buffer[k] ^= static_cast<unsigned char>(next());
    state->i = i;
    state->j = j;
}

std::string rc4_base64_encrypt(std::string_view key, std::string_view text) {
    // rc4 works in place and the view is read-only, so the cipher needs its own copy.
    std::string work(text);
    rc4_state state;
    prepare_key(reinterpret_cast<const unsigned char*>(key.data()), key.size(), &state);
    rc4(reinterpret_cast<unsigned char*>(work.data()), work.size(), &state);
    return base64_encode(reinterpret_cast<const unsigned char*>(work.data()), work.size());
}

std::optional<std::string> rc4_base64_decryptLength(std::string_view key, const char* text, size_t length) {
    std::optional<std::string> bytes = base64_decode(text, length);
    // Only a failed decode is reported; a wrong key yields other bytes, not an empty optional.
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
