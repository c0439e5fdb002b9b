// The signature check's rules over signatures the minisign tool made once and
// that are kept here, so that they run on both editions: key lines, good,
// altered and foreign signatures in the prehashed and the legacy form, the
// messages, a stream that fails, and the downloaded package's check over a
// scripted transport and a real file.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "fixtures/TestFolder.h"
#include "platform/Exception.h"
#include "transfer/FakeHttpRun.h"
#include "transfer/uPackageSignature.h"
#include "transfer/uWinInetRequest.h"

// GoogleTest finds this through the namespace of the argument's type, so it has to stay outside
// the unnamed namespace below. A verified status has an empty tag and needs a word of its own to
// be readable in a failure.
void PrintTo(TSignatureStatus status, std::ostream* out) {
  const std::string tag = SignatureStatusTag(status);
  *out << (tag.empty() ? std::string("Verified") : tag);
}

namespace {

// Made with minisign 0.11 over Package() (key pairs "a" and "b", trusted comment Comment).
const std::string KeyLineA = "RWRippEuxTV/HQGo2BEtQTIDBy8Buz/Bfy7BHemwiq0aaLkChnnhyLOw";
// The second key pair stands for a signer that is not pinned, or for the other one of two pinned
// keys.
const std::string KeyLineB = "RWRxvAz3vucn/zfXJM9zIyQ/Qaxs/x/7rK2/N9KS/CALsKhSTPQ1YlLm";
// Must stay equal to the text in the signatures' third lines: the tests compare it with the parsed
// comment and search for it to tamper with it.
const std::string Comment = "tillwright 2.5.1 test package";
const std::string SigPrehashed =
    "untrusted comment: signature from key A\n"
    "RURippEuxTV/HcsFbpVlOmliA12VnAY8WCrPo/jDuZmUwMMaxK3kgx3pB38DLH2U5OPDFZN4IFxl8eG9ZnND+eDfgcbHYJseCw8=\n"
    "trusted comment: tillwright 2.5.1 test package\n"
    "R0IXu6S2+Vjf5JgDhCB+neRvxgmqaSOL5uFflfLwpGJg/KMWEoCZVgefR8jWbJs28zPnOZFdBc1C89t0xDmgCA==\n";
// The signature line starts with RW where the prehashed one starts with RU. A later test swaps
// this marker to have one form read as the other.
const std::string SigLegacy =
    "untrusted comment: signature from key A\n"
    "RWRippEuxTV/HcxDcuzS9m0tBRnBdyQIq38vYmV7TuW5QkH/+c3iWH4HHMneD3W3kh5Xpabt94sTi7MHozwnedqNdZvh8cYlfgQ=\n"
    "trusted comment: tillwright 2.5.1 test package\n"
    "rKvSN+LbxXOG44kpFl4fookou+UT2ACmxDDk8bE0U8acff+PGwU4F1zxowLt2X8vDilzcCcWQJqPEJ8tmUjCBw==\n";
const std::string SigByB =
    "untrusted comment: signature from key B\n"
    "RURxvAz3vucn/yyQB8UoFzfo5vWgH/yGihgcgvIm7XxXVwM5GGBxO2q10RY7DykwHO8arPrTawcgmjTznHP67hfzXuULnI7GTgs=\n"
    "trusted comment: tillwright 2.5.1 test package\n"
    "zhQz30AgnR9Xz4hitwIJuiM8BBvO0OiyoQJxt/bE0VAg9dgLEZX8a1G97gBfZNhXDVc55VUbIOQgYk8HIi1bBg==\n";
// SigByB's signature line with key A's id in place of B's.
const std::string SigByBUnderA =
    "untrusted comment: signature from key B\n"
    "RURippEuxTV/HSyQB8UoFzfo5vWgH/yGihgcgvIm7XxXVwM5GGBxO2q10RY7DykwHO8arPrTawcgmjTznHP67hfzXuULnI7GTgs=\n"
    "trusted comment: tillwright 2.5.1 test package\n"
    "zhQz30AgnR9Xz4hitwIJuiM8BBvO0OiyoQJxt/bE0VAg9dgLEZX8a1G97gBfZNhXDVc55VUbIOQgYk8HIi1bBg==\n";
// The opening of the error message for a package that failed its check. The reason follows it.
const std::string NotRun = "The downloaded package could not be verified and was not run.\r\n";

// Bigger than one read chunk, and not a multiple of it, so every chunk boundary counts.
const std::string& Package() {
  // The signatures above cover exactly these bytes, so the seed, the constants and the length must
  // not change. The length is 5242880 / 2 + 7 = 2621447 bytes. They are built on the first call
  // and shared by all later ones.
  static const std::string bytes = [] {
    std::string made(5 * 1024 * 1024 / 2 + 7, '\0');
    std::uint32_t x = 1221;
    for (char& byte : made) {
      // The unsigned 32-bit product wraps by definition, so the sequence is the same wherever the
      // test runs.
      x = x * 1664525u + 1013904223u;
      byte = static_cast<char>(x >> 24);
    }
    return made;
  }();
  return bytes;
}

// Flipping the lowest bit changes the byte whatever its value and keeps the length. The position
// must lie inside the text.
std::string Flipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
  return bytes;
}

// Changes the first match only. The searched text must be present, since replace throws
// std::out_of_range when find returns npos.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

std::string WithCrlf(const std::string& text) {
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

// Called while test tables are being built, so a line that does not parse is recorded as a failure
// and an empty key stands in, letting the test go on.
TPublisherKey Key(const std::string& line) {
  auto key = ParsePublisherKey(line);
  EXPECT_TRUE(key.has_value()) << line;
  return key ? *key : TPublisherKey{};
}

// A stream that fails once a read reaches it.
class TFailingStream : public TStream {
 public:
  // Seek and Size succeed and a length of 10 is claimed, so the read is the first operation that
  // can fail.
  std::size_t Read(void*, std::size_t) override { throw EReadError("Stream read error. Input/output error"); }
  void Write(const void*, std::size_t) override {}
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return 0; }
  std::int64_t Size() override { return 10; }
};

TEST(PackageSignature, MinisignSignaturesVerifyFromBytesAndStream) {
  const struct {
    const char* Name;
    std::string Signature;
  } cases[] = {{"prehashed", SigPrehashed}, {"legacy", SigLegacy}, {"CRLF line ends", WithCrlf(SigPrehashed)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The reason is streamed into the check so that a failure says why the signature was refused.
    const TSignatureCheck fromBytes = VerifyPackageSignature(Package(), c.Signature, {Key(KeyLineA)});
    EXPECT_EQ(fromBytes.Status, TSignatureStatus::ssVerified) << fromBytes.Reason;
    EXPECT_EQ(fromBytes.TrustedComment, Comment);
    EXPECT_TRUE(fromBytes.Reason.empty());

    TMemoryStream stream(Package());
    stream.Seek(100, TSeekOrigin::soBeginning);  // the check reads from the start wherever the stream stands
    const TSignatureCheck fromStream = VerifyPackageSignature(stream, c.Signature, {Key(KeyLineA)});
    EXPECT_EQ(fromStream.Status, TSignatureStatus::ssVerified) << fromStream.Reason;
    // Ending at the full size shows that the check read to the end. A caller who wants the bytes
    // afterwards has to rewind.
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(Package().size()));
  }
}

TEST(PackageSignature, FailuresCarryTheirStatusAndReason) {
  // The text ends in a newline, so the search starts one character before it and finds the end of
  // line three. The + 1 keeps that newline: "a\nb\nc\nd\n" would become "a\nb\nc\n".
  const std::string threeLines = SigPrehashed.substr(0, SigPrehashed.rfind('\n', SigPrehashed.size() - 2) + 1);
  // The status tells how far a check got. Text that is not a complete signature is Malformed, a
  // key id that is not among the pinned keys is UnknownKey, and a mismatch under a pinned id is
  // Invalid. Another key's signature is therefore UnknownKey under its own id but Invalid under
  // key A's. An altered trusted comment is Invalid too, with a reason of its own. Without pinned
  // keys even a good signature ends as UnknownKey.
  const struct {
    const char* Name;
    std::string Package;
    std::string Signature;
    std::vector<TPublisherKey> Keys;
    TSignatureStatus Expected;
    const char* Reason;
  } cases[] = {
      {"flipped last byte, prehashed",
       Flipped(Package(), Package().size() - 1),
       SigPrehashed,
       {Key(KeyLineA)},
       TSignatureStatus::ssSignatureInvalid,
       "The publisher's signature does not match the downloaded package."},
      {"flipped middle byte, legacy",
       Flipped(Package(), Package().size() / 2),
       SigLegacy,
       {Key(KeyLineA)},
       TSignatureStatus::ssSignatureInvalid,
       "The publisher's signature does not match the downloaded package."},
      {"one byte appended",
       Package() + "x",
       SigPrehashed,
       {Key(KeyLineA)},
       TSignatureStatus::ssSignatureInvalid,
       "The publisher's signature does not match the downloaded package."},
      {"legacy signature read as prehashed",
       Package(),
       Replaced(SigLegacy, "RWRipp", "RURipp"),
       {Key(KeyLineA)},
       TSignatureStatus::ssSignatureInvalid,
       "The publisher's signature does not match the downloaded package."},
      {"signed by a key that is not pinned",
       Package(),
       SigByB,
       {Key(KeyLineA)},
       TSignatureStatus::ssSignatureUnknownKey,
       "The package is signed with a key that this setup does not trust."},
      {"another key's signature under the pinned key id",
       Package(),
       SigByBUnderA,
       {Key(KeyLineA)},
       TSignatureStatus::ssSignatureInvalid,
       "The publisher's signature does not match the downloaded package."},
      {"tampered trusted comment",
       Package(),
       Replaced(SigPrehashed, Comment, "timestamp:0\tfile:other.exe"),
       {Key(KeyLineA)},
       TSignatureStatus::ssSignatureInvalid,
       "The signed comment of the publisher's signature was altered."},
      {"signature file cut in half",
       Package(),
       SigPrehashed.substr(0, SigPrehashed.size() / 2),
       {Key(KeyLineA)},
       TSignatureStatus::ssSignatureMalformed,
       "The publisher's signature file is damaged or incomplete."},
      {"global signature line missing",
       Package(),
       threeLines,
       {Key(KeyLineA)},
       TSignatureStatus::ssSignatureMalformed,
       "The publisher's signature file is damaged or incomplete."},
      {"signature line with a character outside the alphabet",
       Package(),
       Replaced(SigPrehashed, "RURipp", "RU*ipp"),
       {Key(KeyLineA)},
       TSignatureStatus::ssSignatureMalformed,
       "The publisher's signature file is damaged or incomplete."},
      {"unknown algorithm",
       Package(),
       Replaced(SigPrehashed, "RURipp", "RXRipp"),
       {Key(KeyLineA)},
       TSignatureStatus::ssSignatureMalformed,
       "The publisher's signature file is damaged or incomplete."},
      {"an error page instead",
       Package(),
       "<html><body>Not here</body></html>",
       {Key(KeyLineA)},
       TSignatureStatus::ssSignatureMalformed,
       "The publisher's signature file is damaged or incomplete."},
      {"far too large",
       Package(),
       SigPrehashed + std::string(64 * 1024, '\n'),
       {Key(KeyLineA)},
       TSignatureStatus::ssSignatureMalformed,
       "The publisher's signature file is damaged or incomplete."},
      {"no key pinned",
       Package(),
       SigPrehashed,
       {},
       TSignatureStatus::ssSignatureUnknownKey,
       "The package is signed with a key that this setup does not trust."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSignatureCheck fromBytes = VerifyPackageSignature(c.Package, c.Signature, c.Keys);
    EXPECT_EQ(fromBytes.Status, c.Expected);
    EXPECT_EQ(fromBytes.Reason, c.Reason);
    // The comment is handed out after success alone, so a caller cannot show text from a signature
    // that failed, as in the tampered case.
    EXPECT_TRUE(fromBytes.TrustedComment.empty());

    TMemoryStream stream(c.Package);
    // The same input through a stream must end in the same status, so neither way of calling
    // accepts what the other refuses.
    EXPECT_EQ(VerifyPackageSignature(stream, c.Signature, c.Keys).Status, c.Expected);
  }
}

TEST(PackageSignature, AnyPinnedKeyVerifiesSoAVendorCanRollItsKey) {
  // The matching key stands second in both calls, so the search must go on past a key that does
  // not fit.
  EXPECT_TRUE(VerifyPackageSignature(Package(), SigPrehashed, {Key(KeyLineB), Key(KeyLineA)}).Verified());
  EXPECT_TRUE(VerifyPackageSignature(Package(), SigByB, {Key(KeyLineA), Key(KeyLineB)}).Verified());
}

TEST(PackageSignature, AFailingReadIsAReadError) {
  TFailingStream stream;
  // Both forms need the package's bytes, so each must turn the stream's exception into a status
  // and not let it escape.
  for (const std::string& signature : {SigPrehashed, SigLegacy}) {
    const TSignatureCheck check = VerifyPackageSignature(stream, signature, {Key(KeyLineA)});
    EXPECT_EQ(check.Status, TSignatureStatus::ssPackageReadError);
    // The reason embeds the exception's message and closes it with a full stop.
    EXPECT_EQ(check.Reason, "The package file could not be read. Stream read error. Input/output error.");
  }
}

TEST(PackageSignature, PublicKeyLinesParse) {
  const TPublisherKey a = Key(KeyLineA);
  // The key id in the public key line is the one the tool wrote into its signatures.
  EXPECT_EQ(VerifyPackageSignature(Package(), SigPrehashed, {a}).Status, TSignatureStatus::ssVerified);
  // Blanks in front and a line end behind are ignored, as they occur when a line is copied from a
  // file.
  EXPECT_TRUE(ParsePublisherKey("  " + KeyLineA + "\r\n").has_value());

  // Cutting the 56 characters to 52, or adding "AAAA", moves the length by a whole group of four,
  // so the text still decodes and has to be refused for its size. A lone "A" or "=" breaks the
  // grouping instead.
  for (const std::string& bad :
       {std::string(), std::string("RWQ"), Replaced(KeyLineA, "RWRipp", "RW*ipp"), KeyLineA.substr(0, 52),
        KeyLineA + "A", KeyLineA + "=", KeyLineA + "AAAA",
        // The same bytes with another algorithm than "Ed".
        Replaced(KeyLineA, "RWRipp", "RVhipp"),
        // A minisign secret key line starts like this.
        std::string("RWRTY0IyAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParsePublisherKey(bad).has_value());
  }

  // Entries are separated by semicolons. Blanks around them are dropped, and empty or unreadable
  // entries are skipped without spoiling the rest.
  const std::vector<TPublisherKey> keys = ParsePublisherKeys(" " + KeyLineA + " ;; junk; " + KeyLineB + " ;");
  // Has to stop the test when it fails, since the next lines index into the list. They also show
  // that the order of the entries is kept.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].KeyId, a.KeyId);
  EXPECT_EQ(keys[1].PublicKey, Key(KeyLineB).PublicKey);
}

TEST(PackageSignature, StatusTagsNameTheFailure) {
  // Success has the empty tag, so an empty tag can be read as "no failure", as PrintTo does above.
  EXPECT_EQ(SignatureStatusTag(TSignatureStatus::ssVerified), "");
  EXPECT_EQ(SignatureStatusTag(TSignatureStatus::ssSignatureMissing), "SignatureMissing");
  EXPECT_EQ(SignatureStatusTag(TSignatureStatus::ssSignatureMalformed), "SignatureMalformed");
  EXPECT_EQ(SignatureStatusTag(TSignatureStatus::ssSignatureUnknownKey), "SignatureUnknownKey");
  EXPECT_EQ(SignatureStatusTag(TSignatureStatus::ssSignatureInvalid), "SignatureInvalid");
  EXPECT_EQ(SignatureStatusTag(TSignatureStatus::ssPackageReadError), "PackageReadError");
}

// Serves the signature file, or a status in its place, to every request.
class TSignatureTransport : public IHttpTransport {
 public:
  int Status = 200;
  std::string Body;
  std::vector<std::string> Paths;

  // The status and body are copied into the run when it is made, so a test may change them between
  // two downloads. With a status other than 200 the body is still offered, as a server's error
  // page would be.
  std::unique_ptr<IHttpRun> NewRun() override {
    auto run = std::make_unique<TRecordingRun>(*this);
    run->Answers = {{Status, Status == 200 ? "OK" : "Not Found"}};
    run->Chunks = {Body};
    return run;
  }
  std::string ErrorText(std::int32_t ACode) override { return "error " + std::to_string(ACode); }

 private:
  // Its path goes to the transport because the request owns the run and may destroy it before the
  // test looks. The run keeps a reference, so the transport has to live longer.
  class TRecordingRun : public TFakeHttpRun {
   public:
    explicit TRecordingRun(TSignatureTransport& AOwner) : FOwner(AOwner) {}
    void Open(const TTransportTarget& ATarget, const TTransportTimeouts& ATimeouts) override {
      // The base class comes first, so a path is noted only if the open succeeded.
      TFakeHttpRun::Open(ATarget, ATimeouts);
      FOwner.Paths.push_back(ATarget.Path);
    }

   private:
    TSignatureTransport& FOwner;
  };
};

class DownloadedPackage : public testing::Test {
 protected:
  // Puts the scripted transport in place of the installed one, so the signature requests in these
  // tests never reach the network. TearDown restores the old one while the member still exists.
  void SetUp() override { FPrevious = SetHttpTransport(&Transport); }
  void TearDown() override { SetHttpTransport(FPrevious); }

  TSignatureTransport Transport;
  fixtures::TTestFolder Folder{"signature"};

 private:
  IHttpTransport* FPrevious = nullptr;
};

TEST_F(DownloadedPackage, AVerifiedPackageHandsOnTheStreamItWasReadThrough) {
  Folder.Write("Setup.exe", Package());
  Transport.Body = SigPrehashed;
  // The file is local and already there. The address serves to derive where the signature is
  // found.
  TVerifiedPackage verified =
      VerifyDownloadedPackage(Folder.File("Setup.exe"), "http://127.0.0.1:9/download/Setup.exe?v=2", {Key(KeyLineA)});
  ASSERT_TRUE(verified.Verified()) << verified.ErrorMessage();
  EXPECT_EQ(verified.TrustedComment(), Comment);
  EXPECT_TRUE(verified.FailureTag().empty());
  EXPECT_TRUE(verified.ErrorMessage().empty());
  // One request, for the signature: the package itself is not fetched again.
  ASSERT_EQ(Transport.Paths.size(), 1u);
  // The suffix goes at the end of the path and in front of the query, which is kept: Setup.exe?v=2
  // becomes Setup.exe.minisig?v=2.
  EXPECT_EQ(Transport.Paths[0], "/download/Setup.exe.minisig?v=2");

  // The stream stands at the start of the checked bytes, ready for the run.
  ASSERT_NE(verified.Stream(), nullptr);
  // Checking moves the stream to its end, so a position of 0 shows that it was rewound. Handing on
  // the same stream means that the run uses the file that was checked, not one reopened by name.
  EXPECT_EQ(verified.Stream()->Position(), 0);
  // One byte more than the package, so that extra bytes at the end would be noticed. The text is
  // then cut to the count the read returned.
  std::string read(Package().size() + 1, '\0');
  read.resize(verified.Stream()->Read(read.data(), read.size()));
  // Compared inside EXPECT_TRUE because a failing EXPECT_EQ would print both texts of over 2.6
  // million bytes.
  EXPECT_TRUE(read == Package());
}

TEST_F(DownloadedPackage, FailuresLeaveNothingToRun) {
  Folder.Write("Setup.exe", Package());
  Folder.Write("Altered.exe", Flipped(Package(), 0));
  // One case for each thing that can go wrong around a good signature: it is not served, the file
  // differs from what was signed, or the file is not there. Gone.exe is never written.
  const struct {
    const char* Name;
    std::string File;
    int Status;
    const char* Tag;
    const char* Reason;
  } cases[] = {
      {"404 for the signature", "Setup.exe", 404, "SignatureMissing",
       "The publisher's signature could not be downloaded: Not Found."},
      {"package altered", "Altered.exe", 200, "SignatureInvalid",
       "The publisher's signature does not match the downloaded package."},
      {"package gone", "Gone.exe", 200, "PackageReadError", "The package file could not be read. Cannot open file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Transport.Status = c.Status;
    Transport.Body = SigPrehashed;
    const TVerifiedPackage result =
        VerifyDownloadedPackage(Folder.File(c.File), "http://127.0.0.1:9/Setup.exe", {Key(KeyLineA)});
    EXPECT_FALSE(result.Verified());
    // No stream on failure, so a caller who skips the check on Verified still gets nothing to run.
    EXPECT_EQ(result.Stream(), nullptr);
    EXPECT_EQ(result.FailureTag(), c.Tag);
    // Only the start is compared, because the message for the missing file goes on after "Cannot
    // open file".
    EXPECT_EQ(result.ErrorMessage().rfind(NotRun + c.Reason, 0), 0u) << result.ErrorMessage();
  }
}

}  // namespace
