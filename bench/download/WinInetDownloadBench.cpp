// The Windows edition's download path against the least WinInet can do: a
// loopback file, served by a thread of this program, is fetched in pairs into
// the same folder, once by a bare InternetReadFile loop and once through the
// edition's transport (TWinInetTransport), which hands every read to the run's
// own call thread so that a close can answer at once. Both read 16 KiB pieces,
// as the request does, and write them to a file. Prints each pair's
// throughputs and their ratio (transport / bare), and the median ratio. Not a
// test: only a download that fails or comes out at the wrong size fails it.
//
//   wininet_download_bench [--size-mib N] [--pairs N] [--dir PATH]
#include <windows.h>
#include <wininet.h>
#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/WinText.h"
#include "transfer/wininet/WinInetTransport.h"

namespace {

constexpr std::size_t kPiece = 16384;

struct TOptions {
  std::uint64_t SizeMiB = 256;
  int Pairs = 5;
  std::string Dir = ".";
};

TOptions ParseOptions(int argc, char** argv) {
  TOptions options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--size-mib") {
      options.SizeMiB = std::strtoull(argv[i + 1], nullptr, 10);
    } else if (key == "--pairs") {
      options.Pairs = std::max(1, std::atoi(argv[i + 1]));
    } else if (key == "--dir") {
      options.Dir = argv[i + 1];
    } else {
      std::fprintf(stderr, "usage: %s [--size-mib N] [--pairs N] [--dir PATH]\n", argv[0]);
      std::exit(2);
    }
  }
  return options;
}

// Answers every request on its connection with ASize bytes of a pattern and
// closes it: one download per connection, as the wizard makes them.
class TPatternServer {
 public:
  explicit TPatternServer(std::uint64_t ASize) : FSize(ASize), FPattern(1 << 20, '\0') {
    for (std::size_t i = 0; i < FPattern.size(); ++i) FPattern[i] = static_cast<char>('a' + i % 26);
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    FListener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (FListener == INVALID_SOCKET || bind(FListener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(FListener, 4) != 0 || getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this] { Serve(); });
  }
  ~TPatternServer() {
    FStopping = true;
    closesocket(FListener);
    FThread.join();
  }
  int Port() const { return FPort; }

 private:
  void Serve() {
    while (!FStopping) {
      const SOCKET client = accept(FListener, nullptr, nullptr);
      if (client == INVALID_SOCKET) continue;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const int got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      const std::string head =
          "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(FSize) +
          "\r\nConnection: close\r\n\r\n";
      bool ok = send(client, head.data(), static_cast<int>(head.size()), 0) == static_cast<int>(head.size());
      for (std::uint64_t left = FSize; ok && left > 0;) {
        const int piece = static_cast<int>(std::min<std::uint64_t>(left, FPattern.size()));
        const int sent = send(client, FPattern.data(), piece, 0);
        ok = sent > 0;
        if (ok) left -= static_cast<std::uint64_t>(sent);
      }
      shutdown(client, SD_SEND);
      closesocket(client);
    }
  }

  std::uint64_t FSize;
  std::string FPattern;
  SOCKET FListener = INVALID_SOCKET;
  int FPort = 0;
  std::atomic<bool> FStopping{false};
  std::thread FThread;
};

class TOutFile {
 public:
  explicit TOutFile(const std::string& APath)
      : FHandle(CreateFileW(Utf8ToWide(APath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr)) {
    if (FHandle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + APath);
  }
  ~TOutFile() { CloseHandle(FHandle); }
  void Write(const char* AData, std::size_t ASize) {
    DWORD written = 0;
    if (!WriteFile(FHandle, AData, static_cast<DWORD>(ASize), &written, nullptr) || written != ASize)
      throw std::runtime_error("cannot write the output file");
  }

 private:
  HANDLE FHandle;
};

using TClock = std::chrono::steady_clock;

std::uint64_t BareDownload(int APort, const std::string& AOut) {
  HINTERNET session = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection = InternetConnectW(session, L"127.0.0.1", static_cast<INTERNET_PORT>(APort), nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestW(connection, L"GET", L"/file", nullptr, nullptr, nullptr,
                                       INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD, 0);
  if (request == nullptr || !HttpSendRequestW(request, nullptr, 0, nullptr, 0))
    throw std::runtime_error("bare WinInet request failed: " + std::to_string(GetLastError()));
  TOutFile out(AOut);
  std::vector<char> buffer(kPiece);
  std::uint64_t total = 0;
  DWORD read = 0;
  while (InternetReadFile(request, buffer.data(), static_cast<DWORD>(buffer.size()), &read) && read > 0) {
    out.Write(buffer.data(), read);
    total += read;
  }
  InternetCloseHandle(request);
  InternetCloseHandle(connection);
  InternetCloseHandle(session);
  return total;
}

std::uint64_t TransportDownload(IHttpTransport& ATransport, int APort, const std::string& AOut) {
  TTransportTarget target;
  target.Host = "127.0.0.1";
  target.Port = APort;
  target.Path = "/file";
  const std::unique_ptr<IHttpRun> run = ATransport.NewRun();
  run->Open(target, {});
  run->Send({});
  if (run->StatusCode() != 200) throw std::runtime_error("transport: status " + std::to_string(run->StatusCode()));
  TOutFile out(AOut);
  std::vector<char> buffer(kPiece);
  std::uint64_t total = 0;
  while (const std::size_t read = run->Read(buffer.data(), buffer.size())) {
    out.Write(buffer.data(), read);
    total += read;
  }
  run->Close();
  return total;
}

double Median(std::vector<double> AValues) {
  std::sort(AValues.begin(), AValues.end());
  const std::size_t middle = AValues.size() / 2;
  return AValues.size() % 2 == 1 ? AValues[middle] : (AValues[middle - 1] + AValues[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const TOptions options = ParseOptions(argc, argv);
  const std::uint64_t size = options.SizeMiB << 20;
  try {
    TPatternServer server(size);
    TWinInetTransport transport;
    const std::string out = options.Dir + "\\wininet_download_bench.part";
    std::vector<double> ratios;
    std::printf("%llu MiB from 127.0.0.1:%d, %d pairs, 16 KiB reads\n",
                static_cast<unsigned long long>(options.SizeMiB), server.Port(), options.Pairs);
    for (int pair = 1; pair <= options.Pairs; ++pair) {
      double speed[2];
      for (int leg = 0; leg < 2; ++leg) {
        const auto start = TClock::now();
        const std::uint64_t got =
            leg == 0 ? BareDownload(server.Port(), out) : TransportDownload(transport, server.Port(), out);
        const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
        if (got != size) {
          std::fprintf(stderr, "%s download ended at %llu of %llu bytes\n", leg == 0 ? "bare" : "transport",
                       static_cast<unsigned long long>(got), static_cast<unsigned long long>(size));
          return 1;
        }
        speed[leg] = static_cast<double>(size) / (1 << 20) / seconds;
      }
      ratios.push_back(speed[1] / speed[0]);
      std::printf("pair %d: bare %.1f MiB/s, transport %.1f MiB/s, ratio %.2f\n", pair, speed[0], speed[1],
                  ratios.back());
    }
    DeleteFileW(Utf8ToWide(out).c_str());
    std::printf("median ratio (transport / bare): %.2f\n", Median(ratios));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "wininet_download_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
