/*
 * Compares ciphering and SHA-512 results with the test support's OpenSSL helpers and pins down
 * which key requests are refused. CEvpEncrypt is driven through Init, then either by one CryptData
 * call or by AppendData calls closed with Finalize, while Encipher and Decipher handle a whole
 * message at once.
 */
#include "common/cipher.h"

#include "common/digest.h"
#include "common/key_store.h"
#include "platform/os/hex.h"
#include "tests/support/support.h"

namespace qel {
namespace {

using enum CEvpEncrypt::Mode;

const CipherKey kKey = Deployment::Keys().service;

TEST(Cipher, AgreesWithOpensslAtEveryLength) {
    // 128 is a multiple of the 16-byte block and gains a whole block of padding; 131 is filled up
    // to 144.
    for (const size_t length : {1, 128, 131, 1024, 5000}) {
        const std::string plain(length, 'p');
        const std::string expected = test::OpensslEncipher(kKey, plain);
        EXPECT_EQ(AsText(Encipher(kKey, AsBytes(plain))), expected) << length;
        EXPECT_EQ(AsText(Decipher(kKey, AsBytes(expected))), plain) << length;
    }
}

TEST(Cipher, ServesOneMessageForEachInitAndRefusesBadArguments) {
    CEvpEncrypt cipher;
    Bytes output;
    EXPECT_EQ(cipher.Init("AES-256-CBC", Bytes(33), Encrypt), CEvpEncrypt::kBadArgument);
    EXPECT_EQ(cipher.Init("none", kKey, Encrypt), CEvpEncrypt::kUnknownCipher);
    ASSERT_EQ(cipher.Init("aes-256-cbc", kKey, Encrypt), 0);
    EXPECT_EQ(cipher.CryptData({}, output), CEvpEncrypt::kBadArgument);
    // The refused empty message above did not use up the Init, but this one does: 131 bytes plus
    // 13 of padding make 144.
    EXPECT_EQ(cipher.CryptData(Bytes(131), output), 144);
    EXPECT_EQ(cipher.CryptData(Bytes(131), output), CEvpEncrypt::kNotReady);
}

TEST(Cipher, TakesAMessageInPartsUpToItsLimitWithRoomForThePadding) {
    CEvpEncrypt cipher;
    cipher.Init(kSystemCipher, kKey, Encrypt);
    EXPECT_EQ(cipher.AppendData(Bytes(1152)), CEvpEncrypt::kTooLong);
    EXPECT_EQ(cipher.AppendData(Bytes(15)), 0);
    // The limit holds for one call, not for the sum: 15 + 1151 = 1166 bytes, which fill 72 blocks
    // and leave 14 bytes for Finalize to pad.
    EXPECT_EQ(cipher.AppendData(Bytes(1151)), 0);
    Bytes output;
    EXPECT_EQ(cipher.Finalize(output), 0);
    EXPECT_EQ(AsText(output), test::OpensslEncipher(kKey, std::string(1166, '\0')));
}

TEST(Cipher, WrongPaddingCostsTheLastBlock) {
    const std::string enciphered = test::OpensslEncipher(kKey, std::string(32, 'p'));
    // 32 bytes encipher to 48, the last 16 being pure padding. Without them the second block ends
    // in 'p', which is no valid padding length, so only the first 16 bytes come back.
    EXPECT_EQ(AsText(Decipher(kKey, AsBytes(enciphered).first(32))), std::string(16, 'p'));
}

TEST(Digest, ChecksAFileAgainstItsSha512InEitherCase) {
    const std::string contents(100'000, 'c');
    const std::string expected = BytesToLowerHex(AsBytes(test::OpensslSha512(contents)));
    const Path path = test::Root() / "file";
    EXPECT_EQ(CheckFileDigest(path, expected, {}), FileCheck::Unreadable);
    ReplaceFile(path, contents);
    EXPECT_EQ(CheckFileDigest(path, expected, {}), FileCheck::Matches);
    EXPECT_EQ(CheckFileDigest(path, expected.substr(2), {}), FileCheck::Differs);
}

TEST(KeyStore, GivesTheDeploymentsKeysAndChecksTheIdFirst) {
    Deployment::Keys keys;
    keys.adReport.fill(std::byte{7});
    const CKeyStore store(keys);
    CipherKey key{};
    EXPECT_EQ(store.GetKey(KeyId::AdReport, key), CKeyStore::Result::Found);
    EXPECT_EQ(key, keys.adReport);
    EXPECT_EQ(store.GetKey(KeyId::StreamRequest, std::span(key).first(31)), CKeyStore::Result::BufferTooSmall);
    // The empty buffer would be too small as well, so this result shows that the id is checked
    // before the size.
    EXPECT_EQ(store.GetKey(KeyId{9}, {}), CKeyStore::Result::UnknownId);
}

}  // namespace
}  // namespace qel
