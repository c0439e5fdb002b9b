/*
 * Checks the digest, HMAC and signature functions against fixed published answers, then feeds the
 * signature check altered, shortened and out-of-range input that it must refuse. Inputs that are
 * not text are written as hex and decoded by FromHex, while digests go through HexLower so that a
 * failure prints readable text. The table of key, message and signature is built once before the
 * tests run, and the Ed25519 tests make their bad input by changing copies of its good entries.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Crypto.h"

namespace {

// Takes two digits per byte, so "72" gives the single byte 0x72. The bound i + 1 < size leaves out
// an unpaired last digit, and std::stoi throws when a pair does not start with a hex digit.
std::string FromHex(const std::string& AHex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < AHex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(AHex.substr(i, 2), nullptr, 16));
  return bytes;
}

std::string Blake2b512(const std::string& ABytes) {
  TBlake2b512 hash;
  // In two pieces: the package is hashed as it is read.
  hash.Update(ABytes.data(), ABytes.size() / 2);
  // The second length is the remainder rather than another half, so an odd size loses nothing:
  // "abc" goes in as 1 byte and then 2.
  hash.Update(ABytes.data() + ABytes.size() / 2, ABytes.size() - ABytes.size() / 2);
  return hash.Final();
}

TEST(Crypto, DigestsGiveThePublishedAnswers) {
  EXPECT_EQ(HexLower(Md5Digest("")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(HexLower(Md5Digest("abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(HexLower(HmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(HexLower(Blake2b512("abc")),
            "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
            "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923");
}

// The first two Ed25519 test vectors of RFC 8032.
struct TVector {
  std::string PublicKey, Message, Signature;
};
const TVector kVectors[] = {
    {FromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"), "",
     FromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f"
             "0595bbe24655141438e7a100b")},
    {FromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"), FromHex("72"),
     FromHex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eae"
             "b4302aeeb00d291612bb0c00")},
};

TEST(Crypto, Ed25519AcceptsTheSignedMessageAndNothingAltered) {
  for (const TVector& v : kVectors) {
    SCOPED_TRACE(HexLower(v.PublicKey));
    EXPECT_TRUE(Ed25519Verify(v.Signature, v.Message, v.PublicKey));
    EXPECT_FALSE(Ed25519Verify(v.Signature, v.Message + "x", v.PublicKey));
    // A signature is two 32-byte halves, R and then S. These offsets are the first and last byte
    // of each half, so a check that ignores either end of either half is caught.
    for (const std::size_t at : {0u, 31u, 32u, 63u}) {
      std::string altered = v.Signature;
      altered[at] = static_cast<char>(altered[at] ^ 0x01);
      EXPECT_FALSE(Ed25519Verify(altered, v.Message, v.PublicKey)) << "byte " << at;
    }
    std::string otherKey = v.PublicKey;
    otherKey[0] = static_cast<char>(otherKey[0] ^ 0x01);
    EXPECT_FALSE(Ed25519Verify(v.Signature, v.Message, otherKey));
    // One byte short in the signature, then in the key: a wrong length has to be refused rather
    // than read past.
    EXPECT_FALSE(Ed25519Verify(v.Signature.substr(0, 63), v.Message, v.PublicKey));
    EXPECT_FALSE(Ed25519Verify(v.Signature, v.Message, v.PublicKey.substr(1)));
  }
}

TEST(Crypto, Ed25519RefusesAnSAboveTheGroupOrder) {
  // S + L signs the same point equation; only the range check refuses it.
  const TVector& v = kVectors[0];
  // L = 2^252 + 27742317777372353535851937790883648493, little-endian.
  const std::string order = FromHex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  // R stays as it was and only S is replaced, so the message and key still belong to the
  // signature.
  std::string sum = v.Signature.substr(0, 32);
  int carry = 0;
  for (int i = 0; i < 32; ++i) {
    // The casts keep bytes above 0x7F from counting as negative. The first step adds 0x5F and 0xED
    // to get 0x14C: 0x4C is stored and 1 is carried.
    const int total = static_cast<unsigned char>(v.Signature[32 + i]) + static_cast<unsigned char>(order[i]) + carry;
    sum += static_cast<char>(total & 0xFF);
    carry = total >> 8;
  }
  // The top bytes 0x0B and 0x10 add up to 0x1B, so the sum fits in 32 bytes. A carry left here
  // would mean a cut-off number, and the refusal below would prove nothing about S + L.
  ASSERT_EQ(carry, 0);
  EXPECT_FALSE(Ed25519Verify(sum, v.Message, v.PublicKey));
}

TEST(Crypto, Ed25519ChecksMessagesLongerThan64KiB) {
  // The legacy minisign form signs a whole package; such a message once
  // aborted the process inside the library instead of being checked.
  const TVector& v = kVectors[0];
  // 200000 bytes is well above 65536. The signature belongs to the empty message, so a normal
  // refusal is the right answer here.
  const std::string large(200000, 'p');
  EXPECT_FALSE(Ed25519Verify(v.Signature, large, v.PublicKey));
}

}  // namespace
