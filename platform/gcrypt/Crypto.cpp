#include "platform/Crypto.h"

#include <gcrypt.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>

namespace {

// Once, before the first use, from whichever thread comes first: libgcrypt
// wants its version checked and its set-up finished before anything else.
void EnsureReady() {
  static std::once_flag once;
  std::call_once(once, [] {
    gcry_check_version(nullptr);
    // Nothing here is a secret worth locked memory: hashes of public data and
    // a public-key check.
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

std::string Digest(int AAlgorithm, const std::string& ABytes) {
  EnsureReady();
  std::string digest(gcry_md_get_algo_dlen(AAlgorithm), '\0');
  gcry_md_hash_buffer(AAlgorithm, digest.data(), ABytes.data(), ABytes.size());
  return digest;
}

// Owns a multi-precision integer, a point and an elliptic-curve context.
struct TMpi {
  gcry_mpi_t Value = nullptr;
  TMpi() = default;
  TMpi(TMpi&& AOther) noexcept : Value(std::exchange(AOther.Value, nullptr)) {}
  TMpi& operator=(TMpi&&) = delete;
  ~TMpi() { gcry_mpi_release(Value); }
};
struct TPoint {
  gcry_mpi_point_t Value;
  explicit TPoint(gcry_mpi_point_t AValue = gcry_mpi_point_new(0)) : Value(AValue) {}
  TPoint(const TPoint&) = delete;
  TPoint& operator=(const TPoint&) = delete;
  ~TPoint() { gcry_mpi_point_release(Value); }
};
struct TCurve {
  gcry_ctx_t Value = nullptr;
  TCurve() = default;
  TCurve(const TCurve&) = delete;
  TCurve& operator=(const TCurve&) = delete;
  ~TCurve() { gcry_ctx_release(Value); }
};

// Ed25519 numbers are little-endian; libgcrypt reads big-endian.
TMpi LittleEndianNumber(std::string ABytes) {
  std::reverse(ABytes.begin(), ABytes.end());
  TMpi number;
  if (gcry_mpi_scan(&number.Value, GCRYMPI_FMT_USG, ABytes.data(), ABytes.size(), nullptr) != 0) throw std::bad_alloc();
  return number;
}

// The 32-byte encoding of a point: y little-endian, x's lowest bit on top.
std::string EncodePoint(gcry_mpi_point_t APoint, gcry_ctx_t ACurve) {
  TMpi x, y;
  x.Value = gcry_mpi_new(0);
  y.Value = gcry_mpi_new(0);
  if (gcry_mpi_ec_get_affine(x.Value, y.Value, APoint, ACurve) != 0) return {};
  unsigned char bigEndian[32] = {};
  std::size_t length = 0;
  if (gcry_mpi_print(GCRYMPI_FMT_USG, bigEndian, sizeof bigEndian, &length, y.Value) != 0) return {};
  std::string encoded(32, '\0');
  for (std::size_t i = 0; i < length; ++i) encoded[i] = static_cast<char>(bigEndian[length - 1 - i]);
  if (gcry_mpi_test_bit(x.Value, 0)) encoded[31] = static_cast<char>(encoded[31] | 0x80);
  return encoded;
}

bool DecodePoint(const std::string& AEncoded, gcry_mpi_point_t APoint, gcry_ctx_t ACurve) {
  TMpi opaque;
  opaque.Value = gcry_mpi_set_opaque_copy(nullptr, AEncoded.data(), AEncoded.size() * 8);
  return opaque.Value && gcry_mpi_ec_decode_point(APoint, opaque.Value, ACurve) == 0 &&
         gcry_mpi_ec_curve_point(APoint, ACurve);
}

}  // namespace

std::string Md5Digest(const std::string& ABytes) { return Digest(GCRY_MD_MD5, ABytes); }

std::string HmacSha256(const std::string& AKey, const std::string& ABytes) {
  EnsureReady();
  gcry_md_hd_t handle = nullptr;
  if (gcry_md_open(&handle, GCRY_MD_SHA256, GCRY_MD_FLAG_HMAC) != 0) throw std::bad_alloc();
  std::string mac(gcry_md_get_algo_dlen(GCRY_MD_SHA256), '\0');
  if (gcry_md_setkey(handle, AKey.data(), AKey.size()) != 0) {
    gcry_md_close(handle);
    throw std::bad_alloc();
  }
  gcry_md_write(handle, ABytes.data(), ABytes.size());
  const unsigned char* result = gcry_md_read(handle, GCRY_MD_SHA256);
  mac.assign(reinterpret_cast<const char*>(result), mac.size());
  gcry_md_close(handle);
  return mac;
}

std::string HexLower(const std::string& ABytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(ABytes.size() * 2);
  for (const char c : ABytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0F];
  }
  return text;
}

struct TBlake2b512::TState {
  gcry_md_hd_t Handle = nullptr;
};

TBlake2b512::TBlake2b512() : FState(std::make_unique<TState>()) {
  EnsureReady();
  if (gcry_md_open(&FState->Handle, GCRY_MD_BLAKE2B_512, 0) != 0) throw std::bad_alloc();
}

TBlake2b512::~TBlake2b512() { gcry_md_close(FState->Handle); }

void TBlake2b512::Update(const void* AData, std::size_t ASize) { gcry_md_write(FState->Handle, AData, ASize); }

std::string TBlake2b512::Final() {
  const unsigned char* digest = gcry_md_read(FState->Handle, GCRY_MD_BLAKE2B_512);
  return std::string(reinterpret_cast<const char*>(digest), 64);
}

// libgcrypt's own check takes the message inside an S-expression, whose data
// fields hold at most 65535 bytes (a longer one trips an assertion in the
// library): the legacy minisign form signs the whole package. So the check is
// the textbook one over libgcrypt's curve arithmetic and a streamed SHA-512:
// S below the group order, and [S]B - [k]A encodes exactly as R, with
// k = SHA-512(R || A || M) reduced modulo the order.
bool Ed25519Verify(const std::string& ASignature, const std::string& AMessage, const std::string& APublicKey) {
  if (ASignature.size() != 64 || APublicKey.size() != 32) return false;
  EnsureReady();
  TCurve curve;
  if (gcry_mpi_ec_new(&curve.Value, nullptr, "Ed25519") != 0) throw std::bad_alloc();
  TMpi order;
  order.Value = gcry_mpi_ec_get_mpi("n", curve.Value, 1);
  const std::string r = ASignature.substr(0, 32);
  const TMpi s = LittleEndianNumber(ASignature.substr(32));
  if (!order.Value || gcry_mpi_cmp(s.Value, order.Value) >= 0) return false;
  TPoint publicKey;
  if (!DecodePoint(APublicKey, publicKey.Value, curve.Value)) return false;

  gcry_md_hd_t sha = nullptr;
  if (gcry_md_open(&sha, GCRY_MD_SHA512, 0) != 0) throw std::bad_alloc();
  gcry_md_write(sha, r.data(), r.size());
  gcry_md_write(sha, APublicKey.data(), APublicKey.size());
  gcry_md_write(sha, AMessage.data(), AMessage.size());
  const std::string digest(reinterpret_cast<const char*>(gcry_md_read(sha, GCRY_MD_SHA512)), 64);
  gcry_md_close(sha);
  const TMpi k = LittleEndianNumber(digest);
  gcry_mpi_mod(k.Value, k.Value, order.Value);

  const TPoint base(gcry_mpi_ec_get_point("g", curve.Value, 1));
  if (!base.Value) throw std::bad_alloc();
  TPoint sb, ka, candidate;
  gcry_mpi_ec_mul(sb.Value, s.Value, base.Value, curve.Value);
  gcry_mpi_ec_mul(ka.Value, k.Value, publicKey.Value, curve.Value);
  gcry_mpi_ec_sub(candidate.Value, sb.Value, ka.Value, curve.Value);
  return EncodePoint(candidate.Value, curve.Value) == r;
}
