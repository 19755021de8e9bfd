// The cost of a whole save of a late-game profile, and the store codec's throughput beside OpenSSL's
// RC4 and base64 on the same machine in the same run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include "core/Player.h"
#include "core/StoreCodec.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Settings.h"
#include "platform/engine/FileUtils.h"
#include "tests/core/LateGameProfile.h"

namespace {

namespace fs = std::filesystem;

// One MiB leaves a remainder of 1 when divided by 3, so its base64 text ends in a padded group.
constexpr size_t codecBytes = 1 << 20;
const std::string key = "qoruSaveKey#14";

// The seed is fixed, so each call with the same count returns the same bytes and the codecs
// compared work on equal input.
std::string randomBytes(size_t count) {
    std::mt19937 generator(11);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// A profile of a late game on a fresh store in a folder of its own.
class LateGame {
public:
    // Builds the folder first, then points the file reader at it, then purges the shared store,
    // and only then makes the player, so that nothing kept from an earlier run is used. The asset
    // root holds just the generated teammate table, while the settings come from the source tree.
    // The first save is made here, outside the timed loop.
    explicit LateGame(const std::string& parent) {
        std::string pattern = parent + "/qoru-bench-XXXXXX";
        // mkdtemp replaces the six X in place, so after success the pattern itself is the folder's
        // name.
        folder_ = mkdtemp(pattern.data()) ? pattern : std::string();
        fs::create_directories(folder_ + "/assets/zh-tw/data");
        fs::create_directories(folder_ + "/save");
        std::ofstream(folder_ + "/assets/zh-tw/data/teammate.plist") << teammateTableFixture(14);
        qoru::FileUtils::getInstance()->reset();
        qoru::FileUtils::getInstance()->setAssetRoot(folder_ + "/assets");
        qoru::FileUtils::getInstance()->setWritablePath(folder_ + "/save/");
        qoru::Settings::shared().load(std::string(QORU_SOURCE_DIR) + "/assets/qoru.conf");
        VeyUserDefault::purgeShared();
        profile_ = new Player();
        makeLateGame(*profile_);
        profile_->saveProfile();
    }
    // The player is released and the store purged while the folder still exists; the folder goes
    // last. Passing an error code keeps remove_all from throwing a filesystem error out of the
    // destructor.
    ~LateGame() {
        profile_->release();
        VeyUserDefault::purgeShared();
        std::error_code error;
        fs::remove_all(folder_, error);
    }
    Player& profile() { return *profile_; }
    // Throws when the save file does not exist, so it is to be called after a save.
    size_t fileSize() const { return fs::file_size(folder_ + "/save/VUD_Default.bin"); }

private:
    std::string folder_;
    // Holds the reference that came with new; it is given up with release, not delete.
    Player* profile_ = nullptr;
};

// The parent folder decides which file system is measured. Building and removing the game lie
// outside the loop, and the profile is not changed between saves, so each pass writes the same
// state.
void saveProfileIn(benchmark::State& state, const std::string& parent) {
    LateGame game(parent);
    for (auto _ : state)
        benchmark::DoNotOptimize(game.profile().saveProfile());
    state.counters["file_bytes"] = static_cast<double>(game.fileSize());
}

// On the machine's disk: every flush syncs two files.
void BM_SaveProfile_Disk(benchmark::State& state) { saveProfileIn(state, fs::temp_directory_path().string()); }
BENCHMARK(BM_SaveProfile_Disk)->Unit(benchmark::kMicrosecond);

// On a memory file system, where a sync costs nothing: the work of the save itself.
void BM_SaveProfile_Memory(benchmark::State& state) {
    // Checked before a LateGame is built, so a skipped run leaves no folder behind.
    if (!fs::is_directory("/dev/shm")) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    saveProfileIn(state, "/dev/shm");
}
BENCHMARK(BM_SaveProfile_Memory)->Unit(benchmark::kMicrosecond);

// Enciphers the buffer in place, so each pass works on the output of the one before. With the same
// key the second pass restores the plain bytes, which does not matter here because RC4 does the
// same work for any data.
void BM_Rc4_Ours(benchmark::State& state) {
    std::string buffer = randomBytes(codecBytes);
    for (auto _ : state) {
        // RC4 changes its state as it runs, so each pass needs a freshly prepared one; the key
        // setup is therefore timed, as it is in the OpenSSL benchmark.
        rc4_state cipher;
        prepare_key(reinterpret_cast<const unsigned char*>(key.data()), key.size(), &cipher);
        rc4(reinterpret_cast<unsigned char*>(buffer.data()), buffer.size(), &cipher);
        // Makes the compiler treat the buffer as read, so the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * codecBytes));
}
BENCHMARK(BM_Rc4_Ours);

void BM_Rc4_OpenSsl(benchmark::State& state) {
    // OpenSSL 3 keeps RC4 in the legacy provider. Loading a provider explicitly stops the default
    // one from being loaded by itself, so it is loaded by hand as well.
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
    if (!cipher) {
        state.SkipWithError("RC4 is not available in this OpenSSL (legacy provider missing)");
    } else {
        std::string buffer = randomBytes(codecBytes);
        std::string out(codecBytes, '\0');
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        for (auto _ : state) {
            int written = 0;
            // The cipher is chosen first without a key, because the length must be set before the
            // key is read: RC4 in OpenSSL expects 16 bytes by default, and this key has 14.
            EVP_EncryptInit_ex(context, cipher, nullptr, nullptr, nullptr);
            EVP_CIPHER_CTX_set_key_length(context, static_cast<int>(key.size()));
            EVP_EncryptInit_ex(context, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr);
            // A stream cipher gives one output byte for each input byte, so one call fills the
            // whole output and no final block is needed. The input stays untouched for the
            // comparison below.
            EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                              reinterpret_cast<const unsigned char*>(buffer.data()), static_cast<int>(buffer.size()));
            benchmark::ClobberMemory();
        }
        // The same key must give the same keystream as ours.
        std::string ours = buffer;
        // Each pass started again from the key, so the output of the last one can be compared with
        // a single pass of ours over the same input. This happens after the loop and costs no
        // measured time.
        rc4_state check;
        prepare_key(reinterpret_cast<const unsigned char*>(key.data()), key.size(), &check);
        rc4(reinterpret_cast<unsigned char*>(ours.data()), ours.size(), &check);
        if (ours != out)
            state.SkipWithError("OpenSSL's RC4 and ours differ");
        // The context and the cipher are freed before the providers they came from are unloaded.
        EVP_CIPHER_CTX_free(context);
        EVP_CIPHER_free(cipher);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * codecBytes));
    }
    if (standard)
        OSSL_PROVIDER_unload(standard);
    if (legacy)
        OSSL_PROVIDER_unload(legacy);
}
BENCHMARK(BM_Rc4_OpenSsl);

void BM_Base64Encode_Ours(benchmark::State& state) {
    std::string bytes = randomBytes(codecBytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * codecBytes));
}
BENCHMARK(BM_Base64Encode_Ours);

// EVP_EncodeBlock writes one line without breaks; the output buffer is made per call as ours is.
void BM_Base64Encode_OpenSsl(benchmark::State& state) {
    std::string bytes = randomBytes(codecBytes);
    for (auto _ : state) {
        // Every started group of 3 bytes becomes 4 characters, and one more byte holds the
        // terminating zero that EVP_EncodeBlock writes. For 1048576 bytes that is 349526 groups,
        // 1398104 characters and a buffer of 1398105.
        std::string out((codecBytes + 2) / 3 * 4 + 1, '\0');
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * codecBytes));
}
BENCHMARK(BM_Base64Encode_OpenSsl);

// The text is encoded once before the loop, so only decoding is timed.
void BM_Base64Decode_Ours(benchmark::State& state) {
    std::string bytes = randomBytes(codecBytes);
    std::string text = base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(base64_decode(text.data(), text.size()));
    // Counts the decoded bytes, not the longer text, so the rate can be set beside the encoding
    // rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * codecBytes));
}
BENCHMARK(BM_Base64Decode_Ours);

// EVP_DecodeBlock reads one line without breaks.
void BM_Base64Decode_OpenSsl(benchmark::State& state) {
    std::string bytes = randomBytes(codecBytes);
    std::string text((codecBytes + 2) / 3 * 4 + 1, '\0');
    // The returned length leaves out the terminating zero, so it is a multiple of 4, as
    // EVP_DecodeBlock requires.
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                 reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    for (auto _ : state) {
        // EVP_DecodeBlock writes 3 bytes for each group and does not take off the padding. The
        // 1398104 characters need 1048578 bytes, two more than the original data.
        std::string out(static_cast<size_t>(length) / 4 * 3, '\0');
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), length);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * codecBytes));
}
BENCHMARK(BM_Base64Decode_OpenSsl);

} // namespace
