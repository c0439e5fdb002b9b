/*
 * Runs the loopback servers and answers for the package, ads, analytics, release notes, agreements
 * and control addresses. The constructor prepares the pictures, creates the servers and then
 * installs the same routes on each one that runs. Handlers work on server threads: FMutex guards
 * FFault and FHits, the view and ad counters are atomic, and the settings and pictures are not
 * changed once routes exist. Switching a fault replaces the package route and leaves the others in
 * place.
 */
#include "TSandbox.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "SandboxPages.h"
#include "TAdArtwork.h"

namespace {

const std::string kPackagePath = "/download/Tillwright_Setup.exe";

// Echoed into the view-counting address, so only digits pass.
std::string Digits(const std::string& text) {
  // A minus sign also passes when nothing has been kept before it: "-5" stays "-5", "12-3a"
  // becomes "123" and "abc" becomes "0". The result is cut at 20 characters.
  std::string out;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && out.empty())) out += c;
  return out.empty() ? "0" : out.substr(0, 20);
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace

// FFault is copied from FSettings, not from the parameter, which has been moved from by then. This
// relies on FSettings being declared before FFault.
TSandbox::TSandbox(TSandboxSettings settings) : FSettings(std::move(settings)), FFault(FSettings.Fault) {
  for (int ad = 1; ad <= TAdArtwork::kAdCount; ++ad) FBanners.push_back(TAdArtwork::Banner(ad));
  FPixel = TAdArtwork::Pixel();

  // Both servers exist before any route is installed: the handlers reach both.
  fixtures::TestServer::Options http;
  http.Port = FSettings.HttpPort;
  FHttp = std::make_unique<fixtures::TestServer>(http);
  if (!FSettings.CertFile.empty()) {
    fixtures::TestServer::Options tls;
    tls.Port = FSettings.TlsPort;
    tls.CertFile = FSettings.CertFile;
    tls.KeyFile = FSettings.KeyFile;
    FTls = std::make_unique<fixtures::TestServer>(tls);
  }
  // A server that failed to start gets no routes; the constructor reports nothing itself, so the
  // owner has to ask IsRunning().
  if (FHttp->IsRunning()) Install(*FHttp);
  if (FTls && FTls->IsRunning()) Install(*FTls);
}

// The handlers use members such as FMutex and FHits, which are declared after the servers and
// therefore destroyed before them. The servers have to be stopped while those members still exist.
TSandbox::~TSandbox() { Stop(); }

// Having no HTTPS server counts as running, since it is optional; one that was created but did not
// start is an error. The error text is left untouched on success.
bool TSandbox::IsRunning(std::string& error) const {
  if (!FHttp->IsRunning()) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(FSettings.HttpPort) + " (HTTP)";
    return false;
  }
  if (FTls && !FTls->IsRunning()) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(FSettings.TlsPort) +
            " (HTTPS; is the certificate and key readable?)";
    return false;
  }
  return true;
}

int TSandbox::HttpPort() const { return FHttp->Port(); }
int TSandbox::TlsPort() const { return FTls ? FTls->Port() : 0; }

void TSandbox::Stop() {
  if (FHttp) FHttp->Stop();
  if (FTls) FTls->Stop();
}

void TSandbox::SetFault(const TPackageFault& fault) {
  {
    // The lock ends before InstallPackage, which takes the same non-recursive mutex and would
    // deadlock otherwise. For the same reason callers must not hold FMutex.
    std::lock_guard lock(FMutex);
    FFault = fault;
  }
  InstallPackage(*FHttp);
  if (FTls) InstallPackage(*FTls);
}

// Returns a copy made under the lock, so the caller can read it while handlers go on adding hits.
std::vector<std::string> TSandbox::Hits() const {
  std::lock_guard lock(FMutex);
  return FHits;
}

long TSandbox::Views() const { return FViews.load(); }

std::vector<std::string> TSandbox::RequestLines() const {
  std::vector<std::string> lines;
  for (const auto* server : {FHttp.get(), FTls.get()}) {
    if (!server) continue;
    const std::string scheme = server == FHttp.get() ? "http" : "https";
    for (const auto& r : server->Requests()) lines.push_back(scheme + " " + r.Method + " " + r.Target);
  }
  return lines;
}

std::vector<std::string> TSandbox::NewRequestLines() {
  std::vector<std::string> lines;
  // Appends the requests from index seen onwards and moves seen to the end: with seen at 3 and
  // five requests, the fourth and fifth are returned and seen becomes 5. This relies on the
  // server's list only growing. The positions are not locked, so calls must come from one thread
  // at a time.
  auto take = [&](const fixtures::TestServer* server, const char* scheme, std::size_t& seen) {
    if (!server) return;
    const auto requests = server->Requests();
    for (; seen < requests.size(); ++seen)
      lines.push_back(std::string(scheme) + " " + requests[seen].Method + " " + requests[seen].Target);
  };
  take(FHttp.get(), "http", FLoggedHttp);
  take(FTls.get(), "https", FLoggedTls);
  return lines;
}

void TSandbox::InstallPackage(fixtures::TestServer& server) {
  TPackageFault fault;
  {
    // Works on a copy, so the mutex is free again before the server is touched and a concurrent
    // switch can't change the fault halfway through.
    std::lock_guard lock(FMutex);
    fault = FFault;
  }
  // A missing package takes precedence over the fault mode, so even "refuse" answers 404 here.
  if (FSettings.Package.empty()) {
    server.Set(
        kPackagePath,
        fixtures::Route{.Body = "no package was given to the sandbox", .ContentType = "text/plain", .Status = 404});
    return;
  }
  if (fault.Refuses()) {
    const int port = server.Port();
    // Finds the descriptor of the connection being served from the server's port and the client's
    // port, then shuts down both directions so that no answer gets out. It is shut down and not
    // closed because the HTTP library still owns the descriptor and closes it itself.
    server.SetHandler(kPackagePath, [port](const httplib::Request& req, httplib::Response&) {
      const int fd = fixtures::FindServingSocket(port, req.remote_port);
      if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    });
    return;
  }
  server.Set(kPackagePath, fault.RouteFor(FSettings.Package));
}

void TSandbox::Install(fixtures::TestServer& server) {
  using httplib::Request;
  using httplib::Response;
  // Each server hands out links to its own address, so an ad zone loaded over HTTPS also gets its
  // pictures over HTTPS.
  const std::string base = server.BaseUrl();
  InstallPackage(server);

  if (FSettings.Signature.empty()) {
    server.Set(
        kPackagePath + ".minisig",
        fixtures::Route{.Body = "no signature was given to the sandbox", .ContentType = "text/plain", .Status = 404});
  } else {
    server.Set(kPackagePath + ".minisig", fixtures::Route{.Body = FSettings.Signature, .ContentType = "text/plain"});
  }

  server.SetHandler("/collect", [this](const Request& req, Response& res) {
    {
      // Both servers append to the same list, so hits over HTTP and HTTPS appear together in order
      // of arrival.
      std::lock_guard lock(FMutex);
      FHits.push_back(req.method + " " + req.target);
    }
    res.status = 200;
    res.set_content("", "text/plain");
  });

  server.SetHandler("/www/delivery/afr.php", [this, base](const Request& req, Response& res) {
    // Counter values 0, 1, 2, 3 give ads 1, 2, 3, 1. The counter is shared by both servers, and
    // being unsigned it never yields a negative remainder when it wraps.
    const int ad = static_cast<int>(FNextAd.fetch_add(1) % TAdArtwork::kAdCount) + 1;
    res.set_content(SandboxPages::AdZoneFragment(base, ad, Digits(req.get_param_value("cb"))),
                    "text/html; charset=UTF-8");
  });
  for (int ad = 1; ad <= TAdArtwork::kAdCount; ++ad)
    server.Set("/ads/banner" + std::to_string(ad) + ".png",
               fixtures::Route{.Body = FBanners[ad - 1], .ContentType = "image/png"});
  server.SetHandler("/www/delivery/lg.php", [this](const Request&, Response& res) {
    // Views are counted here and not in the ad zone handler, so a client that fetches the fragment
    // without loading its pictures adds none.
    ++FViews;
    res.set_content(FPixel, "image/png");
  });
  server.SetHandler("/ads/click", [](const Request& req, Response& res) {
    res.set_content(SandboxPages::AdClicked(std::atoi(req.get_param_value("ad").c_str())), "text/html");
  });

  server.SetHandler("/tw_redirector.php", [](const Request& req, Response& res) {
    if (req.get_param_value("action") != "get_last_news") {
      res.status = 400;
      res.set_content("unknown action", "text/plain");
      return;
    }
    // Filtered before it enters the Location header, so the code can add neither a header line nor
    // another parameter: "ab&x=1" becomes "abx1".
    std::string code;
    for (char c : req.get_param_value("product_code"))
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') code += c;
    res.set_redirect("/release-notes?product_code=" + code, 302);
  });
  server.SetHandler("/release-notes", [](const Request& req, Response& res) {
    // ReleaseNotes filters the code again because this address can also be requested directly,
    // without passing the redirector.
    res.set_content(SandboxPages::ReleaseNotes(req.get_param_value("product_code")), "text/html; charset=UTF-8");
  });

  server.SetHandler("/", [this](const Request& req, Response& res) {
    // The root address has two roles: with req=license it serves an agreement, otherwise the index
    // of what the sandbox offers.
    if (req.get_param_value("req") == "license") {
      const std::string page = SandboxPages::Agreement(req.get_param_value("id"));
      if (page.empty()) {
        res.status = 404;
        res.set_content("no such agreement", "text/plain");
      } else {
        res.set_content(page, "text/html; charset=us-ascii");
      }
      return;
    }
    // Held because FFault.Mode is a string that a fault switch on another thread may be replacing.
    std::lock_guard lock(FMutex);
    res.set_content(SandboxPages::Index(FFault.Mode), "text/plain");
  });

  server.SetHandler("/_sandbox/fault", [this](const Request& req, Response& res) {
    // Starts from the defaults, so nothing carries over from the previous switch: after=1000
    // followed by a plain mode=reset goes back to half the package.
    TPackageFault fault;
    fault.Mode = req.has_param("mode") ? req.get_param_value("mode") : "none";
    if (!TPackageFault::IsKnownMode(fault.Mode)) {
      res.status = 400;
      res.set_content("unknown fault mode\n", "text/plain");
      return;
    }
    // Text that is not a number parses as 0, which for this setting means half the package.
    if (req.has_param("after")) fault.After = std::strtoull(req.get_param_value("after").c_str(), nullptr, 10);
    if (req.has_param("chunk")) fault.DripChunk = std::strtoull(req.get_param_value("chunk").c_str(), nullptr, 10);
    if (req.has_param("delay_ms"))
      fault.DripDelay = std::chrono::milliseconds(std::atoi(req.get_param_value("delay_ms").c_str()));
    if (req.has_param("seconds")) fault.DripSeconds = std::atoi(req.get_param_value("seconds").c_str());
    // Applies to both servers, whichever of them received the request.
    SetFault(fault);
    res.set_content("fault: " + fault.Mode + "\n", "text/plain");
  });
  server.SetHandler("/_sandbox/release", [this](const Request&, Response& res) {
    // A client stuck in a stalled answer can't free itself, so this separate request does it, for
    // both servers at once.
    FHttp->ReleaseStalls();
    if (FTls) FTls->ReleaseStalls();
    res.set_content("released\n", "text/plain");
  });
  server.SetHandler("/_sandbox/hits",
                    [this](const Request&, Response& res) { res.set_content(Join(Hits()), "text/plain"); });
  server.SetHandler("/_sandbox/views", [this](const Request&, Response& res) {
    res.set_content(std::to_string(Views()) + "\n", "text/plain");
  });
  server.SetHandler("/_sandbox/requests",
                    [this](const Request&, Response& res) { res.set_content(Join(RequestLines()), "text/plain"); });
}
