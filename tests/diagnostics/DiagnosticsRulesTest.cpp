// The diagnostics' rules, without the system: version texts, the choice of
// the volume whose serial seeds the client id, and the crash hook.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "diagnostics/uLog.h"
#include "fixtures/RecordingTracker.h"
#include "platform/Exception.h"

namespace {

// A version of four zeros is still a version and is printed; only the absence of one gives an
// empty text, in both forms.
TEST(VersionText, TakesBothFormsAndIsEmptyWithoutABlock) {
  const struct {
    std::optional<TFileVersion> Version;
    const char* Build;
    const char* Plain;
  } cases[] = {
      {TFileVersion{2, 10, 0, 305}, "2.10.0 (Build: 305)", "2.10.0.305"},
      {TFileVersion{1, 2, 3, 4}, "1.2.3 (Build: 4)", "1.2.3.4"},
      // Each half is an unsigned 16-bit number.
      {TFileVersion{65535, 1, 40000, 65534}, "65535.1.40000 (Build: 65534)", "65535.1.40000.65534"},
      {TFileVersion{0, 0, 0, 0}, "0.0.0 (Build: 0)", "0.0.0.0"},
      {std::nullopt, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileVersionText(c.Version, true), c.Build);
    EXPECT_EQ(FileVersionText(c.Version, false), c.Plain);
  }
}

// Drives as a machine may have them: letter -> type and serial (none: unreadable).
struct TDrive {
  // A drive without a serial exists but cannot be read. That differs from a letter missing in the
  // map, which is reported as dtNoRootDir.
  TDriveType Type;
  std::optional<std::uint32_t> Serial;
};
using TDrives = std::map<char, TDrive>;

// Answers the three system questions from the map: the mask of letters, the type of a drive and
// its serial. The functions hold references, so the drives and the list of asked letters must
// outlive the result.
TVolumeQueries Queries(const TDrives& ADrives, std::vector<char>& AAsked) {
  return TVolumeQueries{[&ADrives] {
                          std::uint32_t mask = 0;
                          // Bit 0 stands for A, so drives A and C give 1 + 4 = 5.
                          for (const auto& [letter, drive] : ADrives) mask |= 1u << (letter - 'A');
                          return mask;
                        },
                        [&ADrives](char ALetter) {
                          const auto it = ADrives.find(ALetter);
                          return it == ADrives.end() ? TDriveType::dtNoRootDir : it->second.Type;
                        },
                        [&ADrives, &AAsked](char ALetter, std::uint32_t& ASerial) {
                          // The letter is noted before the lookup, so a serial that cannot be read
                          // is counted as asked for too.
                          AAsked.push_back(ALetter);
                          const auto it = ADrives.find(ALetter);
                          if (it == ADrives.end() || !it->second.Serial) return false;
                          ASerial = *it->second.Serial;
                          return true;
                        }};
}

// Fixed drives win over earlier letters: with a removable A and a fixed C the choice is C, and
// 0xC0FFEE is shown as 00C0FFEE. Without a fixed drive the first letter is taken whatever its
// type, so a remote B comes before a removable F. Without drives C is still asked, and the failed
// read gives zeros.
TEST(VolumeSerial, IsTheFirstFixedDrivesElseTheFirstDrivesElseCs) {
  using T = TDriveType;
  const struct {
    const char* What;
    TDrives Drives;
    char Asked;
    const char* Serial;
  } cases[] = {
      {"a removable A before a fixed C",
       {{'A', {T::dtRemovable, 0x11}}, {'C', {T::dtFixed, 0xC0FFEE}}},
       'C',
       "00C0FFEE"},
      {"the first of two fixed drives", {{'D', {T::dtFixed, 0xD}}, {'E', {T::dtFixed, 0xE}}}, 'D', "0000000D"},
      {"no fixed drive: the first letter", {{'B', {T::dtRemote, 0xB}}, {'F', {T::dtRemovable, 0xF}}}, 'B', "0000000B"},
      {"only a network drive", {{'Z', {T::dtRemote, 0xDEADBEEF}}}, 'Z', "DEADBEEF"},
      {"a CD before a RAM disk", {{'G', {T::dtCdRom, 7}}, {'H', {T::dtRamDisk, 8}}}, 'G', "00000007"},
      {"no drive at all: C", {}, 'C', "00000000"},
      {"an unreadable fixed drive: zeros", {{'C', {T::dtFixed, std::nullopt}}}, 'C', "00000000"},
  };
  for (const auto& c : cases) {
    std::vector<char> asked;
    EXPECT_EQ(SystemVolumeSerialOf(Queries(c.Drives, asked)), c.Serial) << c.What;
    // The whole list is compared, so exactly one serial is read. A failed read does not lead on to
    // another letter.
    EXPECT_EQ(asked, std::vector<char>{c.Asked}) << c.What;
  }
}

// Short values are padded with zeros on the left: 0xABC has three digits and gets five zeros.
TEST(VolumeSerial, IsAlwaysEightUpperCaseHexDigits) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "00000000"}, {0x1, "00000001"}, {0xABC, "00000ABC"}, {0x0BADF00D, "0BADF00D"}, {0xDEADBEEF, "DEADBEEF"}};
  for (const auto& [serial, text] : cases) EXPECT_EQ(FormatVolumeSerial(serial), text);
}

TEST(CrashHook, ReportsTheClassNameOnceAsAFatalHitAndNeverTheMessage) {
  fixtures::TRecordingTracker tracker;
  // ReportTo takes a function that yields the tracker, not the tracker itself. Getting hold of it
  // is then part of the guarded work.
  const auto toTracker = [&] { return static_cast<TAnalyticsTracker*>(&tracker); };
  TExceptionHandler::ReportTo(toTracker, EConvertError("'x' is not a valid integer value"));
  TExceptionHandler::ReportTo(toTracker, std::runtime_error("disk on fire"));
  // Comparing the whole list checks that each exception gave one crash, in order. The two checks
  // below make sure that it was not also sent as an ordinary exception or event.
  EXPECT_EQ(tracker.Crashes(), (std::vector<std::string>{"EConvertError", "std::runtime_error"}));
  EXPECT_TRUE(tracker.Exceptions().empty());
  EXPECT_TRUE(tracker.Events().empty());
}

TEST(CrashHook, RaisesNothingWhenNoTrackerCanBeMadeOrTheReportFails) {
  // Here the failure comes from getting the tracker, before there is anything to report to.
  EXPECT_NO_THROW(TExceptionHandler::ReportTo([]() -> TAnalyticsTracker* { throw EInvalidOperation("no provider"); },
                                              EConvertError("x")));
  // Here the tracker exists but sending fails, with an exception that is not one of the program's
  // own classes. The hook runs while another exception is being handled, so this one must end
  // inside it as well.
  class TFailingTracker final : public TAnalyticsTracker {
   public:
    void SetClientID(const std::string&) override {}
    void SendEvent(TActionTypes, const std::string&) override {}
    void SendCrash(const std::string&) override { throw std::bad_alloc(); }
    void SendException(const std::string&) override {}
  } failing;
  EXPECT_NO_THROW(
      TExceptionHandler::ReportTo([&] { return static_cast<TAnalyticsTracker*>(&failing); }, EConvertError("x")));
}

}  // namespace
