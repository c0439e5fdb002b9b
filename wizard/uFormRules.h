// The decisions the form takes on progress reports, cancel answers, the
// agreement boxes and Enter: pure functions of what the form knows, so both
// editions decide alike and the tables are tested without windows.
#pragma once

#include <cstdint>

// What a progress report shows.
enum class TProgressView {
  Gauge,           // the gauge page, at Readed of TotalSize
  RetryCountdown,  // the marquee page, with the seconds left to retry
  Unchanged,       // a report without an announced size
};

// AFromDownloader: the report comes from the downloader itself (its retry
// wait), not from a running request.
TProgressView ProgressViewOf(std::int32_t ATotalSize, std::int32_t AReaded, bool AFromDownloader);

// The gauge never shows more than its maximum.
std::int32_t GaugePosition(std::int32_t ATotalSize, std::int32_t AReaded);

// What a Yes or No to the gauge page's cancel question leads to.
enum class TCancelAction {
  None,          // No: the download goes on
  CloseWindow,   // update mode: the window's close, with its exit question
  StopSequence,  // install mode: the sequence ends quietly once the worker stops
};
TCancelAction GaugeCancelAction(bool AConfirmed, bool AUpdateMode);

// The agreement box that stops the sequence, the licence first.
enum class TAgreementBox { None, License, ServiceLevel };
TAgreementBox FirstUnacceptedAgreement(bool ALicenseChecked, bool AServiceLevelChecked);
// The hint shown at that box; empty for None.
const char* AcceptAgreementHint(TAgreementBox ABox);

// Enter on an agreement box: with both boxes checked it starts the download,
// else the focus moves on as if Tab had been pressed.
enum class TEnterOnAgreement { StartDownload, NextControl };
TEnterOnAgreement EnterOnAgreement(bool ALicenseChecked, bool AServiceLevelChecked);
