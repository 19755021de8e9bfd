#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The outer layer of the save file and of the enciphered tables: RC4, then base64 in lines of 72
// characters, each ended by "\n". The line layout and the lenient decoding are part of those file
// formats, so no library's base64 is used. No function keeps state, logs or throws on bad input.

// One cipher state per text: prepared from the key, used once, then dropped. The permutation of the
// 256 byte values is held in words, which the generator reads faster than bytes.
struct rc4_state {
    uint32_t permutation[256];
    uint32_t i;
    uint32_t j;
};

// Base64 of the bytes; a "\n" after every 72 characters and after a last shorter line. Empty for no bytes.
std::string base64_encode(const unsigned char* data, size_t length);

// Skips every byte that is neither of the alphabet nor "="; nothing when the number of the others is
// not a multiple of four. "=" as the third or fourth character of the last group drops two or one
// bytes; anywhere else it decodes as zero.
std::optional<std::string> base64_decode(const char* text, size_t length);

// RC4 key scheduling; i and j start at 0. An empty key leaves the identity permutation.
void prepare_key(const unsigned char* key, size_t keyLength, rc4_state* state);

// Enciphers or deciphers the buffer in place and keeps the advanced indices in the state.
void rc4(unsigned char* buffer, size_t length, rc4_state* state);

// The encoded text of the enciphered text, under a fresh state of the key.
std::string rc4_base64_encrypt(std::string_view key, std::string_view text);

// The deciphered text of the first length characters; nothing when they are not base64.
std::optional<std::string> rc4_base64_decryptLength(std::string_view key, const char* text, size_t length);

// The same over the whole text.
std::optional<std::string> rc4_base64_decrypt(std::string_view key, std::string_view text);
