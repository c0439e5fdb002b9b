/*
 * Measures start-up time by having the X server report windows mapped under the root and waiting
 * for the first one after a spawn. The constructor selects those reports once. Launch discards
 * stale events, starts the program, then alternates between reading events, checking for an early
 * exit and sleeping on the connection's socket. A started program is reaped either by the exit
 * check or after the kill at the end.
 */
#include "WindowWatch.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// The pointers borrow the strings' buffers, so the vector passed in must outlive the result. The
// closing null is the end mark posix_spawnp needs on both arrays.
std::vector<char*> CStrings(const std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (const std::string& s : strings) result.push_back(const_cast<char*>(s.c_str()));
  result.push_back(nullptr);
  return result;
}

}  // namespace

TWindowWatch::TWindowWatch() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  // xcb_connect returns an object even on failure, which still has to be released; FConnection
  // then stays null.
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return;
  }
  FConnection = connection;
  FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
  // Without a window manager every top-level window is a child of the root,
  // so its mapping is reported here.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(FConnection, FRoot, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(FConnection);
}

TWindowWatch::~TWindowWatch() {
  if (FConnection) xcb_disconnect(FConnection);
}

void TWindowWatch::DrainEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) std::free(event);
}

TLaunchResult TWindowWatch::Launch(const std::vector<std::string>& AArgv, const std::vector<std::string>& AEnvironment,
                                   int ATimeoutMs) {
  TLaunchResult result;
  // Windows of an earlier launch may still be going away.
  DrainEvents();

  std::vector<char*> argv = CStrings(AArgv);
  std::vector<char*> envp = CStrings(AEnvironment);
  pid_t pid = 0;
  const Clock::time_point start = Clock::now();
  const int spawned = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
  if (spawned != 0) {
    result.Error = "cannot start " + AArgv[0] + ": " + std::strerror(spawned);
    return result;
  }

  const Clock::time_point deadline = start + std::chrono::milliseconds(ATimeoutMs);
  const int fd = xcb_get_file_descriptor(FConnection);
  xcb_window_t shown = 0;
  while (!shown && !xcb_connection_has_error(FConnection)) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(FConnection), &std::free);
    if (event) {
      // The top bit only marks events sent by another client, so it is masked off.
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
        // Menus and tool tips bypass the window manager; a window that shows
        // as the program's own does not.
        if (!map->override_redirect) {
          result.Milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
          shown = map->window;
        }
      }
      // Queued events are used up before poll runs: it watches the socket and would sleep past
      // events xcb has already read.
      continue;
    }
    int status = 0;
    // A match here has reaped the program, so the return skips the kill below; the pid may already
    // belong to another process.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      result.Error = AArgv[0] + " ended before it showed a window";
      return result;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      result.Error = AArgv[0] + " showed no window in time";
      break;
    }
    // A short slice, so an early end of the program is noticed too.
    pollfd wait{fd, POLLIN, 0};
    poll(&wait, 1, static_cast<int>(std::min<long long>(left, 50)));
  }

  if (shown) {
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, shown), nullptr), &std::free);
    // There is no reply when the window has already gone; the launch still counts as shown, with
    // size 0 by 0.
    if (geometry) {
      result.Width = geometry->width;
      result.Height = geometry->height;
    }
    result.Shown = true;
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return result;
}
