// Hashes and the signature primitive, from one library on both editions
// (libgcrypt). Any thread; raise nothing but std::bad_alloc.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Digests as raw bytes.
std::string Md5Digest(const std::string& ABytes);
std::string HmacSha256(const std::string& AKey, const std::string& ABytes);
// Lower-case hexadecimal of raw bytes.
std::string HexLower(const std::string& ABytes);

// BLAKE2b-512, fed in pieces (a package is hashed as it is read).
class TBlake2b512 {
 public:
  TBlake2b512();
  ~TBlake2b512();
  TBlake2b512(const TBlake2b512&) = delete;
  TBlake2b512& operator=(const TBlake2b512&) = delete;
  void Update(const void* AData, std::size_t ASize);
  std::string Final();  // 64 bytes

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// Whether the 64-byte Ed25519 signature ASignature over AMessage was made with
// the 32-byte public key APublicKey.
bool Ed25519Verify(const std::string& ASignature, const std::string& AMessage, const std::string& APublicKey);
