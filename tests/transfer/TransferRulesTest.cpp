#include <gtest/gtest.h>

#include "transfer/uTransferRules.h"

namespace {

TEST(TransferRules, WhichResponsesEndAtTheirHeaders) {
  const struct {
    int Status;
    bool Location, Held, Ends;
  } cases[] = {
      {200, false, false, false}, {100, false, false, false}, {301, true, false, false}, {302, false, false, true},
      {304, false, false, true},  {401, false, false, true},  {401, false, true, false}, {407, false, false, true},
      {407, false, true, false},  {404, false, false, true},  {500, true, false, true},  {206, false, false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EndsAtHeaders(c.Status, c.Location, c.Held), c.Ends)
        << c.Status << " location " << c.Location << " held " << c.Held;
}

TEST(TransferRules, SizesPast2GiBAreScaledAndUnknownOnesClamped) {
  constexpr std::int64_t GiB = 1LL << 30;
  const struct {
    std::int64_t Total, Readed;
    std::int32_t ExpectTotal, ExpectReaded;
  } cases[] = {
      {1000, 500, 1000, 500},
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
      {2 * GiB, GiB, static_cast<std::int32_t>(GiB), static_cast<std::int32_t>(GiB / 2)},
      {3 * GiB, 3 * GiB, static_cast<std::int32_t>(3 * GiB / 2), static_cast<std::int32_t>(3 * GiB / 2)},
      {3 * GiB, 1, static_cast<std::int32_t>(3 * GiB / 2), 0},
      {20 * GiB, 5 * GiB, static_cast<std::int32_t>(20 * GiB / 16), static_cast<std::int32_t>(5 * GiB / 16)},
      {-1, 5 * GiB, -1, INT32_MAX},
      {-1, 12345, -1, 12345},
      {-1, -1, -1, -1},
  };
  for (const auto& c : cases) {
    const TProgressValues v = ScaleProgress(c.Total, c.Readed);
    EXPECT_EQ(v.Total, c.ExpectTotal) << c.Total << "/" << c.Readed;
    EXPECT_EQ(v.Readed, c.ExpectReaded) << c.Total << "/" << c.Readed;
  }
}

TEST(TransferRules, DesignedRetryPausesGrowFromHalfASecondToFour) {
  const TRetryPauses designed;
  EXPECT_EQ(designed.FirstMs, 500);
  EXPECT_EQ(designed.MaxMs, 4000);
  const int expected[] = {500, 500, 1000, 2000, 4000, 4000, 4000};
  for (int failures = 0; failures < 7; ++failures)
    EXPECT_EQ(RetryPauseMs(designed, failures), expected[failures]) << failures;
  EXPECT_EQ(RetryPauseMs(designed, 1000000), 4000) << "no overflow after many failures";
}

TEST(TransferRules, OnlyMoreThanEveryEarlierAttemptIsProgress) {
  EXPECT_TRUE(IsRealProgress(1, 0));
  EXPECT_FALSE(IsRealProgress(20000, 20000));
  EXPECT_FALSE(IsRealProgress(100, 20000));
  EXPECT_TRUE(IsRealProgress(20001, 20000));
}

TEST(TransferRules, SignatureAddressGoesBeforeQueryAndFragment) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://dl.example/Setup.exe", "https://dl.example/Setup.exe.minisig"},
      {"https://dl.example/Setup.exe?token=a.b&v=2", "https://dl.example/Setup.exe.minisig?token=a.b&v=2"},
      {"http://h:8080/d/Setup.exe#part", "http://h:8080/d/Setup.exe.minisig#part"},
      {"http://h/Setup.exe?x=1#y?z", "http://h/Setup.exe.minisig?x=1#y?z"},
      // The same server asked in the same way, whatever stands in front of the path.
      {"https://user:p?ss@dl.example/Setup.exe", "https://user:p?ss@dl.example/Setup.exe.minisig"},
      {"https://dl.example", "https://dl.example/.minisig"},
  };
  for (const auto& [package, signature] : cases) EXPECT_EQ(SignatureAddress(package), signature);
}

}  // namespace
