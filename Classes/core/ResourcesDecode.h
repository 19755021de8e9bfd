#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The marker in front of every enciphered asset.
inline constexpr char resourceSign[] = "decodetest";

// Deciphers assets stored behind a marker with XXTEA. Every whole-file read of the engine passes through
// it once the read hook is installed, so the rest of the game never sees enciphered bytes. It is off,
// and passes everything unchanged, until launch gives it the key and the marker.
class ResourcesDecode {
public:
    static ResourcesDecode* sharedDecode();

    // Any null or empty argument switches decoding off and keeps nothing; otherwise copies both and
    // switches it on.
    void setXXTeaKey(const char* key, int keyLength, const char* sign, int signLength);
    // Forgets the key and the marker; whether decoding is on is left as it was.
    void cleanupXXTEAKeyAndSign();

    bool isEnabled() const { return enabled_; }
    // Whether the bytes start with the marker while decoding is on.
    bool isEncoded(std::string_view bytes) const;

    // The bytes the caller is to use: the given ones when they are not enciphered, else the plaintext,
    // whose size is its own length (not that of the enciphered file). Nothing when the ciphertext is
    // invalid: the read then yields no data, as for an unreadable file.
    std::optional<std::string> decodeData(std::string bytes) const;
    // The in-place form of the byte-buffer reads: replaces the buffer and sets the size to the
    // plaintext's (0 and an empty buffer on failure); finalSize, when given, gets the final size in
    // every case. False on failure.
    bool decodeDataFile(std::string& buffer, long* size, long* finalSize = nullptr) const;

    // Makes every read of the engine's file utilities pass through sharedDecode().
    static void installReadHook();

private:
    ResourcesDecode() = default;

    bool enabled_ = false;
    std::string key_;
    std::string sign_;
};

// The published corrected block TEA over the plaintext's little-endian words, zero-padded, followed by a
// word holding its length. A key shorter than 16 bytes is padded with zero bytes; only 16 bytes are used.
std::string xxtea_encrypt(std::string_view plaintext, std::string_view key);
// Nothing when the ciphertext holds fewer than two words or its length word is out of range.
std::optional<std::string> xxtea_decrypt(std::string_view ciphertext, std::string_view key);
