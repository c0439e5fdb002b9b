// Requests through a real authenticating proxy (tinyproxy with Basic login),
// started by the test on loopback and found from the environment, as a
// shop's network would present it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <thread>

#include "ProductSettings.h"
#include "TransferTestSupport.h"
#include "fixtures/TestServer.h"
#include "transfer/uWinInetRequest.h"

// Runs downloads through a tinyproxy process started for the test and checks how a refused proxy
// login is asked for again or given up. TinyProxy writes a configuration, spawns the program and
// publishes its port only once something accepts connections there; the test then names that port
// in the proxy environment variables before making a request. Each scenario installs its own
// scripted prompt, which supplies the logins and records the statuses it was asked about. The
// prompt is set through a free function rather than on the request, so it is cleared at the end.
extern char** environ;

using fixtures::Route;
using fixtures::TestServer;
using transfer_test::EnvScope;
using transfer_test::ScriptedPrompt;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Binds to port 0 so that the system picks a free port, reads the choice back with getsockname,
// and closes the socket so that another process can bind it. Returns 0 when the bind or the
// read-back fails.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

// Probes by making a real connection and dropping it at once, so the server sees a client that
// sends nothing.
bool Listening(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// tinyproxy in the foreground on a loopback port, asking for user:password.
// It cannot bind port 0, so it gets one the system just handed out.
class TinyProxy {
 public:
  // FPort stays 0 until a started proxy answers, which keeps the loop going for up to five ports
  // and tells the caller of a failed start. A file or spawn error ends the attempts at once, as
  // another port would not help.
  TinyProxy(const std::string& user, const std::string& password) {
    for (int attempt = 0; attempt < 5 && FPort == 0; ++attempt) {
      const int port = FreeLoopbackPort();
      const QString conf = FDir.filePath(QStringLiteral("tinyproxy.conf"));
      QFile file(conf);
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
      // The three texts go into one arg call, which replaces them in a single pass, so a percent
      // sign in the path or the login is not taken for a placeholder.
      file.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nLogLevel Error\n"
                                "LogFile \"%2\"\nBasicAuth %3 %4\n")
                     .arg(port)
                     .arg(FDir.filePath(QStringLiteral("tinyproxy.log")), Q(user), Q(password))
                     .toUtf8());
      file.close();
      const QByteArray confPath = QFile::encodeName(conf);
      char* argv[] = {const_cast<char*>("tinyproxy"), const_cast<char*>("-d"), const_cast<char*>("-c"),
                      const_cast<char*>(confPath.constData()), nullptr};
      if (posix_spawnp(&FPid, "tinyproxy", nullptr, nullptr, argv, environ) != 0) {
        // After a failed spawn the pid's value is unspecified; -1 makes Stop leave it alone.
        FPid = -1;
        return;
      }
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      // Ends at the first of three events: the port answers, ten seconds pass, or the child exits,
      // for instance because it could not bind the port.
      while (!Listening(port) && std::chrono::steady_clock::now() < deadline && Alive())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (Listening(port)) {
        FPort = port;
      } else {
        Stop();
      }
    }
  }
  // Runs before the members are destroyed, so the proxy has ended before FDir removes its
  // configuration and log.
  ~TinyProxy() { Stop(); }
  int Port() const { return FPort; }

 private:
  // With WNOHANG, waitpid returns 0 at once while the child is still running.
  bool Alive() { return FPid > 0 && waitpid(FPid, nullptr, WNOHANG) == 0; }
  void Stop() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }

  QTemporaryDir FDir;
  pid_t FPid = -1;
  int FPort = 0;
};

TEST(RequestThroughProxy, ALoginRefusedAtTheTunnelOrTheRequestAsksLikeAnyOther) {
  TinyProxy proxy("ann", "secret");
  ASSERT_GT(proxy.Port(), 0) << "tinyproxy did not start (install the tinyproxy package)";
  const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.Port());
  // Loopback targets must go through the proxy too: no exemption applies.
  EnvScope httpProxy("http_proxy", proxyUrl.c_str()), httpsProxy("https_proxy", proxyUrl.c_str());
  EnvScope noProxy("no_proxy", nullptr), noProxyUpper("NO_PROXY", nullptr);

  TestServer plain;
  TestServer::Options tls;
  tls.CertFile = TW_SOURCE_DIR "/tools/sandbox/tls/server.pem";
  tls.KeyFile = TW_SOURCE_DIR "/tools/sandbox/tls/server-key.pem";
  TestServer secure(tls);
  ASSERT_TRUE(plain.IsRunning() && secure.IsRunning());
  plain.Set("/pkg", Route{.Body = "through the proxy"});
  secure.Set("/pkg", Route{.Body = "through the tunnel"});

  struct Target {
    const char* Name;
    TestServer* Server;
    const char* Body;
  };
  std::vector<Target> targets{{"http", &plain, "through the proxy"}};
  // Without an extra CA file configured, only the http target runs.
  if (!std::string(ProductSettings::ExtraCaFile).empty()) targets.push_back({"https", &secure, "through the tunnel"});

  for (const Target& target : targets) {
    SCOPED_TRACE(target.Name);
    const std::string url = target.Server->Url("/pkg");
    {
      SCOPED_TRACE("wrong, then right");
      // The first attempt carries no accepted login and gets a 407, the wrong password gets a
      // second one, and the right password goes through: two prompts, two recorded statuses.
      auto prompt = std::make_shared<ScriptedPrompt>(
          std::vector<ScriptedPrompt::Answer>{{true, "ann", "wrong"}, {true, "ann", "secret"}});
      SetCredentialsPrompt(prompt);
      THttpRequest request;
      std::string out;
      EXPECT_EQ(request.Get(url, "", out), hrOk) << request.ErrorMessage();
      EXPECT_EQ(out, target.Body);
      EXPECT_EQ(prompt->Statuses, (std::vector<int>{407, 407}));
    }
    {
      SCOPED_TRACE("stop");
      // The new request is asked again although the one before it logged in, so an accepted login
      // is not carried over.
      auto prompt = std::make_shared<ScriptedPrompt>(std::vector<ScriptedPrompt::Answer>{{false, "", ""}});
      SetCredentialsPrompt(prompt);
      THttpRequest request;
      std::string out;
      EXPECT_EQ(request.Get(url, "", out), hrError);
      EXPECT_EQ(request.ErrorMessage(), "Proxy Authentication Required");
      EXPECT_EQ(request.ExceptionStr(), "EWinInetException_0");
      EXPECT_EQ(prompt->Statuses, std::vector<int>{407});
    }
  }
  SetCredentialsPrompt(nullptr);
  // The plain request reached the server through the proxy, which says so.
  const auto served = plain.RequestsFor("/pkg");
  // Refused attempts end at the proxy, so of both scenarios only the accepted login reaches the
  // server.
  ASSERT_EQ(served.size(), 1u);
  EXPECT_NE(served[0].Header("Via").find("tinyproxy"), std::string::npos);
}

}  // namespace
